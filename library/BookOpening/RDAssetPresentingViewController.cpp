#include "RDAssetPresentingViewController.h"

#include "RDAssetPresentationController.h"
#include "RDLastOpenBookManager.h"
#include "YTTracker.h"
#include "YTViewControllerAnalytics.h"

#include "OsDispatch.h"
#include "OsLog.h"
#include "OsUserDefaults.h"

namespace RDAssetPresentingDetail {
OsLog const& currentBookLog()
{
    static OsLog const log("com.kestrane.Folira", "CurrentBook");
    return log;
}
}

std::shared_ptr<RDAssetPresentingViewController> RDAssetPresentingViewController::initWithAssetIdentifier(std::string assetID,
    std::shared_ptr<PLAssetViewController> assetViewController, std::shared_ptr<PLHelper> helper, RDLibraryAssetProvider const* provider)
{
    auto controller = std::shared_ptr<RDAssetPresentingViewController>(new RDAssetPresentingViewController);
    controller->setUpWithAssetViewController(std::move(assetID), std::move(assetViewController), std::move(helper), provider);
    controller->registerActions();
    return controller;
}

std::shared_ptr<RDAssetPresentingViewController> RDAssetPresentingViewController::initWithAssetIdentifierPlaceholder(std::string assetID,
    std::shared_ptr<OsViewController> placeholderViewController, std::shared_ptr<GZAssertion> const& holdAnimationAssertion,
    RDLibraryAssetProvider const* provider)
{
    auto controller = std::shared_ptr<RDAssetPresentingViewController>(new RDAssetPresentingViewController);
    controller->setUpWithPlaceholder(std::move(assetID), std::move(placeholderViewController), holdAnimationAssertion, provider);
    controller->registerActions();
    return controller;
}

std::shared_ptr<RDAssetLookup> RDAssetPresentingViewController::futureViewControllerWithAssetIdentifier(std::string const& assetID,
    RDLibraryAssetProvider const* provider, OsDictionary const& options, FutureCompletion completion, RDAssetLookupEnvironment environment)
{
    return RDAssetLookup::assetLookupWithID(assetID, options,
        [assetID, provider, options, completion = std::move(completion)](std::shared_ptr<PLAssetViewController> viewController,
            std::shared_ptr<PLHelper> helper, std::optional<OsError> error) {
            if (viewController && helper) {
                auto presenter = initWithAssetIdentifier(assetID, viewController, helper, provider);
                presenter->setOpenOptions(options);
                return completion(presenter, std::nullopt);
            }
            if (!error)
                error = OsError(RDAssetPresentingErrorDomain, RDAssetPresentingErrorNoReader, std::string("No reader opens this book."));
            completion(nullptr, error);
        },
        std::move(environment));
}

void RDAssetPresentingViewController::registerActions()
{
    registerAction(performCloseAction, [weak = weakAs<RDAssetPresentingViewController>()](std::shared_ptr<OsObject> const&) {
        if (auto self = weak.lock())
            self->performClose();
    });
}

bool RDAssetPresentingViewController::canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const&) const
{
    if (isHostedForSnapshotting())
        return false;
    // The presenter's own Escape command closes through the reader, as its
    // close control does.
    return action == performCloseAction || action == closeBookKeyAction;
}

void RDAssetPresentingViewController::performClose()
{
    dismissAnimatedImmediate(true, false);
}

std::shared_ptr<OsPresentationController> RDAssetPresentingViewController::makePresentationController()
{
    return RDAssetPresentationController::create(sharedAs<RDBasePresentingViewController>());
}

void RDAssetPresentingViewController::registerDefaultsIfNeeded()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    OsUserDefaults::standardUserDefaults()->registerDefaults(OsDictionary {
        { successfullyOpenedBookKey, true },
        { lastCurrentBookKey, std::string() },
        { successfullyOpenedCurrentBookKey, true },
    });
}

void RDAssetPresentingViewController::startingOpenOfMinifedCurrentBook(std::string const& assetID)
{
    registerDefaultsIfNeeded();
    RDAssetPresentingDetail::currentBookLog().notice("Starting open of book as minified & current {}.", OsPrivate(assetID));
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setBool(false, successfullyOpenedCurrentBookKey);
    defaults->synchronize();
}

void RDAssetPresentingViewController::markBookAsCurrent(std::string const& assetID)
{
    registerDefaultsIfNeeded();
    RDAssetPresentingDetail::currentBookLog().notice("Marking book as current {}.", OsPrivate(assetID));
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setObject(assetID, lastCurrentBookKey);
    defaults->setBool(true, successfullyOpenedCurrentBookKey);
    defaults->synchronize();
}

void RDAssetPresentingViewController::markDashelBackgroundBookAsCurrent(std::string const& assetID)
{
    registerDefaultsIfNeeded();
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setObject(assetID, lastBookKey);
    defaults->setBool(true, successfullyOpenedBookKey);
    markBookAsCurrent(assetID);
}

std::string RDAssetPresentingViewController::lastOpenedBookWithKey(char const* key)
{
    auto value = OsUserDefaults::standardUserDefaults()->stringForKey(key).value_or(std::string());
    RDAssetPresentingDetail::currentBookLog().notice("Last known assetID: {} (for key {})", OsPrivate(value), OsPublic(std::string(key)));
    return value;
}

std::string RDAssetPresentingViewController::successfullyOpenedBookWithKey(char const* key, char const* successKey, bool deleteOnFailure)
{
    registerDefaultsIfNeeded();
    auto defaults = OsUserDefaults::standardUserDefaults();
    if (defaults->boolForKey(successKey))
        return lastOpenedBookWithKey(key);
    if (deleteOnFailure) {
        RDAssetPresentingDetail::currentBookLog().notice("Book was not successfully opened");
        defaults->removeObjectForKey(key);
    }
    return {};
}

std::optional<std::string> RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID()
{
    auto assetID = successfullyOpenedBookWithKey(lastBookKey, successfullyOpenedBookKey, true);
    return assetID.empty() ? std::nullopt : std::optional<std::string>(assetID);
}

void RDAssetPresentingViewController::clearLastKnownSuccessfullyOpenBookID()
{
    RDAssetPresentingDetail::currentBookLog().notice("Clearing last known book.");
    RDLastOpenBookManager::sharedInstance()->clearAllLastOpenBooks();
}

std::string RDAssetPresentingViewController::lastKnownOpenedSpreadID()
{
    registerDefaultsIfNeeded();
    return lastOpenedBookWithKey(lastCurrentBookKey);
}

std::string RDAssetPresentingViewController::lastKnownSuccessfullyOpenedSpreadID()
{
    return successfullyOpenedBookWithKey(lastCurrentBookKey, successfullyOpenedCurrentBookKey, false);
}

void RDAssetPresentingViewController::clearLastKnownSuccessfullyOpenedSpreadID()
{
    RDAssetPresentingDetail::currentBookLog().notice("Clearing current book.");
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(successfullyOpenedCurrentBookKey);
    defaults->removeObjectForKey(lastCurrentBookKey);
    defaults->synchronize();
}

void RDAssetPresentingViewController::maybeUpdateSuccessfullyOpenedCurrentBook(std::string const& assetID)
{
    registerDefaultsIfNeeded();
    auto defaults = OsUserDefaults::standardUserDefaults();
    if (defaults->stringForKey(lastCurrentBookKey).value_or(std::string()) != assetID)
        return;
    RDAssetPresentingDetail::currentBookLog().notice("Current book successfully opened {}.", OsPrivate(assetID));
    defaults->setBool(true, successfullyOpenedCurrentBookKey);
    defaults->synchronize();
}

void RDAssetPresentingViewController::assetViewControllerRequestToBuy(PLAssetViewController&,
    std::function<void(bool, std::optional<OsError>)> completion)
{
    auto storeID = storeIDForPurchase();
    if (storeID.empty())
        return completion(false, std::nullopt);
    // The tracker in effect now, before the book's screen changes; values
    // carry it by name.
    auto tracker = yt_effectiveAnalyticsTracker(*this);
    auto trackerName = tracker ? tracker->name() : std::string();
    auto weak = weakAs<RDAssetPresentingViewController>();
    fetchSampleProfileFuture()->get([weak, storeID, completion, trackerName](std::optional<PLUserPublishingProductProfile> const& profile, std::optional<OsError> const&) {
        OsDispatchQueue::main()->async([weak, storeID, completion, profile, trackerName] {
            auto self = weak.lock();
            if (!self)
                return completion(false, std::nullopt);
            auto buyParameters = profile ? profile->buyParameters : std::nullopt;
            OsDictionary analyticsInfo { { "YTTracker", trackerName } };
            if (self->upSellData())
                analyticsInfo = OsDictionary { { "upSellData", *self->upSellData() }, { "YTTracker", trackerName } };
            auto const* provider = self->libraryAssetProvider();
            if (!provider)
                return completion(false, std::nullopt);
            auto asset = provider->libraryAssetOnMainQueueWithStoreID(storeID);
            if (!asset)
                return completion(false, std::nullopt);
            std::string offerType = "buy";
            if (profile && profile->offerType)
                offerType = std::to_string(*profile->offerType);
            OsDictionary event {
                { "SCARecordKeyEventType", std::string("SCARecordEventTypeClick") },
                { "SCARecordKeyActionType", std::string("SCARecordActionTypeBuy") },
                { "SCARecordKeyActionDetails", OsDictionary { { "buyParams", buyParameters.value_or(std::string()) }, { "type", std::string("sampleUpsell") } } },
                { "SCARecordKeyOfferType", offerType },
                { "SCARecordKeyTargetId", storeID },
                { "SCARecordKeyTargetType", std::string("SCARecordTargetTypeButton") },
            };
            if (self->m_eventRecorder)
                self->m_eventRecorder(event, OsDictionary { { "tracker", trackerName } });
            if (!self->m_purchaser)
                return completion(false, std::nullopt);
            self->m_purchaser(*asset, buyParameters, false, asset->isAudiobook(), analyticsInfo, completion);
        });
    });
}
