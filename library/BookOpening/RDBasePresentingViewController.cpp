#include "RDBasePresentingViewController.h"

#include "PLHelper.h"
#include "RDAppDelegate.h"
#include "RDAppSceneManager.h"
#include "HXAssertionReporting.h"
#include "HXBookReadingTimeTracker.h"
#include "HXCoverAnimatingHost.h"
#include "HXCoverAnimatingSource.h"
#include "RDAssetPresentingFilePresenter.h"
#include "RDAudiobookOpenAnimator.h"
#include "RDAudiobookSlideOpenAnimator.h"
#include "RDBookBloomOpenAnimator.h"
#include "RDBookCacheController.h"
#include "RDCurrentBookOpenAnimator.h"
#include "RDBookReloadAnimator.h"
#include "RDSnapshotViewController.h"
#include "RDImportInPlaceMonitor.h"
#include "RDUserActivityManager.h"
#include "RDAssetPresentingViewController.h"
#include "RDAssetPresentingViewControllerHoldAnimationAssertion.h"
#include "RDTransitioningViewController.h"
#include "RDMinifiedFlowController.h"
#include "RDLastOpenBookManager.h"
#include "RDLibrary.h"
#include "RDLibraryManagedObjectContext.h"
#include "RDLibraryDataSourcePlistImporting.h"
#include "ReadingActivityService.h"
#include "ServiceCenter.h"
#include "YTEventReporter.h"

#include "GZAccountsProvider.h"
#include "GZRestrictionsProvider.h"

#include "OsApplication.h"
#include "OsBarButtonItem.h"
#include "OsColor.h"
#include "OsUUID.h"
#include "OsDispatch.h"
#include "OsEvent.h"
#include "OsFileAccessIntent.h"
#include "OsFileCoordinator.h"
#include "OsOperationQueue.h"
#include "OsLog.h"
#include "OsMenu.h"
#include "OsNotificationCenter.h"
#include "OsView.h"
#include "OsViewControllerTransitionCoordinator.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace RDBasePresentingDetail {
OsLog const& currentBookLog()
{
    static OsLog const log("com.kestrane.Folira", "CurrentBook");
    return log;
}

double& openEventThreshold()
{
    static double seconds = 2;
    return seconds;
}

OsLog const& presentingLog()
{
    static OsLog const log("com.kestrane.Folira", "RDAssetPresentingViewController");
    return log;
}

constexpr char const* closeBookAction = RDBasePresentingViewController::closeBookKeyAction;
}

double RDBasePresentingViewController::timeThresholdForOpenEvent()
{
    return RDBasePresentingDetail::openEventThreshold();
}

void RDBasePresentingViewController::setTimeThresholdForOpenEvent(double seconds)
{
    RDBasePresentingDetail::openEventThreshold() = seconds;
}

std::shared_ptr<RDContentOpenAnimating> RDBasePresentingViewController::animatorForAsset(std::string const& assetType, bool isCurrentBook,
    bool opening, bool largeCover, bool skipZoom, bool)
{
    std::shared_ptr<RDContentOpenAnimating> animator;
    auto lowered = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    };
    if (isCurrentBook)
        animator = RDCurrentBookOpenAnimator::initOpening(opening);
    else if (lowered(assetType) != audiobookAssetType) {
        auto bloom = RDBookBloomOpenAnimator::initOpening(opening);
        bloom->setUseShadowEffects(true);
        animator = bloom;
    } else if (opening && largeCover)
        animator = RDAudiobookSlideOpenAnimator::initOpening(opening);
    else {
        auto audiobook = RDAudiobookOpenAnimator::initOpening(opening);
        audiobook->setUseLegacyTiming(false);
        animator = audiobook;
    }
    if (auto zooming = std::dynamic_pointer_cast<RDBookZoomRevealOpenAnimator>(animator))
        zooming->setSkipZoomPhase(skipZoom);
    return animator;
}

std::shared_ptr<RDContentOpenAnimating> RDBasePresentingViewController::defaultAnimatorForOpening(bool opening, bool skipReveal)
{
    auto bloom = RDBookBloomOpenAnimator::initOpening(opening);
    bloom->setSkipReveal(skipReveal);
    bloom->setUseShadowEffects(true);
    return bloom;
}

std::string RDBasePresentingViewController::assetPresenterPermanentOrTemporaryAssetID() const
{
    if (!m_assetID.empty() || !m_libraryAssetProvider)
        return m_assetID;
    return m_assetID;
}

bool RDBasePresentingViewController::assetPresenterIsAudiobook() const
{
    if (m_assetViewController) {
        auto type = m_assetViewController->assetViewControllerAssetType();
        std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (!type.empty())
            return type == audiobookAssetType;
    }
    if (!OsDispatchQueue::isMainThread() || m_assetID.empty() || !m_libraryAssetProvider)
        return false;
    auto asset = m_libraryAssetProvider->libraryAssetOnMainQueueWithAssetID(m_assetID);
    return asset && asset->isAudiobook();
}

void RDBasePresentingViewController::assetPresenterOpenToLocation(std::shared_ptr<RDLocation> const& location, bool animated)
{
    if (m_assetViewController)
        m_assetViewController->openToLocation(location, animated);
}

void RDBasePresentingViewController::assetPresenterJumpToBeginningAnimated(bool animated)
{
    if (m_assetViewController)
        m_assetViewController->jumpToBeginningAnimated(animated);
}

void RDBasePresentingViewController::assetPresenterUpdateToolbars()
{
    if (m_assetViewController)
        m_assetViewController->assetViewControllerUpdateToolbars();
}

void RDBasePresentingViewController::assetPresenterUpdateCloseTypeState()
{
    if (m_assetViewController)
        m_assetViewController->assetViewControllerUpdateCloseStateTypeIfNeeded();
}

bool RDBasePresentingViewController::contentControllerIsHostedForSnapshotting(OsViewController const& controller)
{
    auto host = std::dynamic_pointer_cast<RDAssetSnapshotHosting>(controller.parentViewController());
    return host && host->isHosting();
}

bool RDBasePresentingViewController::isHostedForSnapshotting() const
{
    return contentControllerIsHostedForSnapshotting(*this);
}

std::shared_ptr<RDScenePresenting> RDBasePresentingViewController::scenePresenter() const
{
    // The nearest flow controller above the presenter, through parents and
    // the view controllers that present them.
    for (auto controller = presentingViewController(); controller;) {
        for (auto candidate = controller; candidate; candidate = candidate->parentViewController()) {
            if (auto presenting = std::dynamic_pointer_cast<RDScenePresenting>(candidate))
                return presenting;
        }
        auto next = controller->presentingViewController();
        if (next == controller)
            break;
        controller = next;
    }
    for (auto candidate = parentViewController(); candidate; candidate = candidate->parentViewController()) {
        if (auto presenting = std::dynamic_pointer_cast<RDScenePresenting>(candidate))
            return presenting;
    }
    return nullptr;
}

void RDBasePresentingViewController::updateLibraryAssetFromMetadataWithURL(std::optional<OsURL> const& url, std::function<void()> completion)
{
    auto pageCount = m_assetViewController ? m_assetViewController->assetViewControllerPageCountIncludingUpsell().value_or(std::numeric_limits<int64_t>::max())
                                           : std::numeric_limits<int64_t>::max();
    if (!url || url->absoluteString().empty()) {
        RDBasePresentingDetail::presentingLog().notice(
            "RDAssetPresentingViewController _updateLibraryAssetFromMetadataWithURL: Cannot update library asset, url is nil");
        return completion();
    }
    auto intent = OsFileAccessIntent::readingIntentWithURL(*url, 1);
    auto coordinator = OsFileCoordinator::create();
    auto queue = OsOperationQueue::create();
    auto weak = weakAs<RDBasePresentingViewController>();
    auto assetID = m_assetID;
    auto helper = m_assetHelper;
    auto reader = m_assetViewController;
    auto cache = m_bookCacheController ? m_bookCacheController : RDBookCacheController::sharedInstance();
    coordinator->coordinateAccessWithIntents({ intent }, queue,
        [weak, intent, assetID, helper, reader, cache, pageCount, completion, coordinator, queue](std::optional<OsError> error) {
            if (!weak.lock())
                return;
            if (error) {
                RDBasePresentingDetail::presentingLog().error(
                    "RDAssetPresentingViewController coordinateReadingItemAtURL Error taking coordinate read for {};  Error: {}",
                    OsPrivate(intent->URL().absoluteString()), OsPublic(error->description()));
                OsDispatchQueue::main()->async([weak] {
                    if (auto self = weak.lock())
                        self->dismissAnimatedImmediate(false, true);
                });
                return;
            }
            RDBasePresentingDetail::presentingLog().notice("RDAssetPresentingViewController coordinateReadingItemAtURL Successful coordinated read [URL: {}]",
                OsPrivate(intent->URL().absoluteString()));
            cache->setMetadataForAssetID(assetID, helper, pageCount);
            if (reader)
                reader->loadMetadata();
            OsDispatchQueue::main()->async([weak, completion] {
                if (weak.lock())
                    completion();
            });
        });
}

void RDBasePresentingViewController::waitForOngoingMigrationAttemptToFinish(RDLibraryAsset const& asset, std::function<void()> completion)
{
    bool storeAsset = asset.isStoreAsset && !(asset.isSupplementalContent && asset.contentType == 3);
    if (storeAsset || !m_migrationWaiter)
        return completion();
    m_migrationWaiter(asset.assetID, asset.temporaryAssetID, [completion] {
        if (OsDispatchQueue::isMainThread())
            completion();
        else
            OsDispatchQueue::main()->async(completion);
    });
}

void RDBasePresentingViewController::startLibraryMonitorsForAsset(RDLibraryAsset const& asset)
{
    if (asset.dataSourceIdentifier != "com.kestrane.folira.RDLibraryDataSourceOpenInPlace" || m_importInPlaceMonitor)
        return;
    // Once the book opened in place is imported, the reader is made again
    // from the library's copy.
    m_importInPlaceMonitor = RDImportInPlaceMonitor::create(asset.assetID, [weak = weakAs<RDBasePresentingViewController>()](RDLibraryAsset const&) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_importInPlaceMonitor.reset();
        if (self->m_assetState == RDAssetPresentingStateOpen)
            self->reloadAssetCloseViewController(false);
    });
}

void RDBasePresentingViewController::reloadAssetCloseViewController(bool closeReader)
{
    if (!m_assetViewController)
        return;
    auto snapshot = RDSnapshotViewController::initWithViewController(m_assetViewController->assetViewControllerViewController());
    m_assetViewController->assetViewControllerPrepareForReload();
    if (closeReader) {
        m_assetViewController->close();
        m_assetViewController->assetViewControllerDidCloseAnimated(false);
    }
    m_transitioningViewController->setContentViewController(snapshot);
    m_assetViewController->setAssetViewControllerDelegate({});
    m_assetViewController.reset();
    m_assetHelper.reset();
    auto weak = weakAs<RDBasePresentingViewController>();
    m_assetLookup = RDAssetLookup::assetLookupWithID(m_assetID, OsDictionary {},
        [weak](std::shared_ptr<PLAssetViewController> reader, std::shared_ptr<PLHelper> helper, std::optional<OsError> error) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_assetLookup.reset();
            if (!reader || !helper) {
                // Nothing can show the book any more: it closes rather than
                // leaving the still picture on the screen.
                RDBasePresentingDetail::presentingLog().error("[{}] Reload found no reader: {}", OsPrivate(self->m_assetID),
                    OsPublic(error ? error->description() : std::string("none")));
                self->dismissAnimatedImmediate(true, false);
                return;
            }
            self->m_assetViewController = reader;
            self->m_assetHelper = helper;
            reader->setAssetViewControllerDelegate(weak);
            OsNotificationCenter::defaultCenter()->postNotificationName(RDPresentedAssetVCDidChangeNotificationName, self);
            if (auto minified = self->minifiedPresenter())
                minified->minifiedPresenterDidReloadAssetViewController(reader);
            self->updateLibraryAssetFromMetadataWithURL(reader->assetViewControllerURL(), [weak] {
                auto self = weak.lock();
                if (!self || !self->m_assetViewController)
                    return;
                self->willOpenBookAnimated(false);
                self->m_stateFlags |= RDAssetPresentingFlagOpenTransition;
                auto scene = self->scenePresenter();
                if (scene)
                    scene->presenterVisibleViewControllerWillChangeAnimated(false);
                auto animator = RDBookReloadAnimator::init();
                self->m_assetPresenterAnimator = animator;
                self->m_transitioningViewController->transitionToContentViewController(
                    self->m_assetViewController->assetViewControllerViewController(), animator, [weak, scene](bool) {
                        auto self = weak.lock();
                        if (!self)
                            return;
                        self->setMinifiedBarHidden(false);
                        if (scene)
                            scene->presenterVisibleViewControllerDidChangeAnimated(false);
                        self->didOpenBookAnimated(false);
                        if (self->isViewLoaded())
                            self->view()->setOpaque(true);
                        self->m_stateFlags &= ~uint64_t(RDAssetPresentingFlagAutoOpening | RDAssetPresentingFlagOpenTransition);
                        if (!self->m_sessionID) {
                            auto application = OsApplication::sharedApplication();
                            if (application && application->applicationState() == OsApplicationState::Background) {
                                RDBasePresentingDetail::currentBookLog().error("Attempted to start session while in the background for assetID: {}",
                                    OsPrivate(self->m_assetID));
                            } else {
                                RDBasePresentingDetail::currentBookLog().notice("Book reloaded with no active tracking session so start tracking.");
                                self->beginReadingSessionForEventType(0);
                            }
                        }
                        if (self->m_stateFlags & RDAssetPresentingFlagCloseAfterOpen) {
                            self->dismissAnimatedImmediate(true, false);
                            if (auto block = std::exchange(self->m_errorCloseBlock, nullptr))
                                block();
                        }
                    });
            });
        },
        m_lookupEnvironment.value_or(RDAssetLookupEnvironment::standard()));
}

void RDBasePresentingViewController::assetPresenterPrepareForDismissal()
{
    m_stateShouldClose = true;
    cancelInteractionTimerIfNeeded();
    cancelSuccessfullyOpenedTimerIfNeeded();
}

void RDBasePresentingViewController::assetPresenterDismissalDidEnd()
{
    m_stateShouldClose = false;
    // A reader that never disappeared is closed here.
    if (m_assetState == RDAssetPresentingStateOpen || m_assetState == RDAssetPresentingStateOpening)
        closeBook();
    m_importInPlaceMonitor.reset();
}

RDBasePresentingViewController::ReaderDownloadState RDBasePresentingViewController::readerDownloadStateForStatus(
    RDLibraryDownloadStatus const& status, int64_t libraryAssetState)
{
    switch (status.state) {
    case 4:
        return { 1, 2, status.progressValue };
    case 5:
        return { 3, libraryAssetState, status.progressValue };
    case 6:
        return { 2, libraryAssetState, 0 };
    default:
        return { 0, libraryAssetState, 0 };
    }
}

void RDBasePresentingViewController::setProgressStatus(std::optional<RDLibraryDownloadStatus> status)
{
    if (status == m_progressStatus)
        return;
    m_progressStatus = std::move(status);
    updateBuyButtonProgressIfNeeded();
}

void RDBasePresentingViewController::progressStatusChanged(RDLibraryDownloadStatus const& previous)
{
    if (!m_progressStatus)
        return;
    auto const& status = *m_progressStatus;
    if (status.progressValue != previous.progressValue) {
        if (m_autoDownload && status.state == 4 && m_downloadProgressBlock)
            m_downloadProgressBlock(status.progressValue, false);
        updateBuyButtonProgressIfNeeded();
    }
    if (status.state != previous.state && status.assetID == m_assetID) {
        updateBuyButtonProgressIfNeeded();
        updateAssetStateAndDownloadStatus(status);
    }
}

void RDBasePresentingViewController::downloadStatusNotification(OsNotification const& notification)
{
    auto const* statuses = notification.userInfo.find(RDLibraryDownloadStatusKey);
    if (!statuses || statuses->kind() != OsValue::Kind::Array)
        return;
    auto ours = assetPresenterPermanentOrTemporaryAssetID();
    for (auto const& entry : statuses->arrayValue()) {
        if (entry.kind() != OsValue::Kind::Dictionary)
            continue;
        auto status = RDLibraryDownloadStatus::fromDictionary(entry.dictionaryValue());
        if (!status || status->assetID != ours)
            continue;
        auto apply = [weak = weakAs<RDBasePresentingViewController>(), status = *status] {
            auto self = weak.lock();
            if (!self)
                return;
            if (!self->m_progressStatus) {
                self->setProgressStatus(status);
            } else {
                auto previous = *self->m_progressStatus;
                self->m_progressStatus = status;
                self->progressStatusChanged(previous);
            }
            self->updateAssetStateAndDownloadStatus(status);
        };
        if (OsDispatchQueue::isMainThread())
            apply();
        else
            OsDispatchQueue::main()->async(apply);
    }
}

void RDBasePresentingViewController::libraryOwnershipNotification(OsNotification const& notification)
{
    auto const* assets = notification.userInfo.find(RDLibraryOwnershipAssetsKey);
    if (!assets || assets->kind() != OsValue::Kind::Array)
        return;
    for (auto const& entry : assets->arrayValue()) {
        if (entry.kind() != OsValue::Kind::Dictionary)
            continue;
        auto const* assetID = entry.dictionaryValue().find(RDLibraryOwnershipAssetIDKey);
        if (!assetID || !assetID->isString() || assetID->stringValue() != m_assetID)
            continue;
        if (m_progressStatus)
            updateAssetStateAndDownloadStatus(*m_progressStatus);
        // A finished download has nothing more to report.
        if (m_progressStatus && m_progressStatus->state == 5 && m_progressStatus->progressValue >= 1)
            setProgressStatus(std::nullopt);
    }
}

void RDBasePresentingViewController::updateAssetStateAndDownloadStatus(RDLibraryDownloadStatus const& status)
{
    if (!m_assetViewController || !m_assetViewController->respondsToSetDownloadState())
        return;
    OsDispatchQueue::main()->async([weak = weakAs<RDBasePresentingViewController>(), status] {
        auto self = weak.lock();
        if (!self || !self->m_assetViewController)
            return;
        auto asset = self->m_libraryAssetProvider ? self->m_libraryAssetProvider->libraryAssetOnMainQueueWithAssetID(self->m_assetID) : std::nullopt;
        auto given = readerDownloadStateForStatus(status, asset ? int64_t(asset->state) : 0);
        RDBasePresentingDetail::presentingLog().notice("_updateAssetStateAndDownloadStatus: {}, assetID: {}", OsPublic(status.state),
            OsPrivate(status.assetID));
        self->m_assetViewController->setDownloadStateAssetStateProgressValue(given.downloadState, given.assetState, given.progress);
    });
}

void RDBasePresentingViewController::updateBuyButtonProgressIfNeeded()
{
    if (!m_progressStatus || m_progressStatus->state != 4)
        return;
    auto update = [weak = weakAs<RDBasePresentingViewController>(), progress = m_progressStatus->progressValue] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_buyButtonProgress = progress;
        if (self->m_assetViewController)
            self->m_assetViewController->setBuyButtonProgress(float(progress));
    };
    if (OsDispatchQueue::isMainThread())
        update();
    else
        OsDispatchQueue::main()->async(update);
}

RDBasePresentingViewController::BuyButtonLayout RDBasePresentingViewController::buyButtonLayout(double w, double p, bool compactWidth)
{
    double h = p * 0.5;
    double c = w + p;
    double i = p + c;
    double m = compactWidth ? 100 : 140;
    double o = i - m;
    if (o <= 0)
        return { i, OsRect(h, 0, c, 26), c };
    if (o <= h)
        return { i - o, OsRect(h, 0, c, 26), c };
    // The padding around the button gives up what the item is over by, so
    // the item ends at the cap.
    double narrowed = p - (o - h);
    if (narrowed > 0)
        return { i - h - (p - narrowed), OsRect(narrowed * 0.5, 0, w + narrowed, 26), c };
    return { m, OsRect(0, 0, m - h, 26), m - h };
}

int64_t RDBasePresentingViewController::buyButtonModeStateForProfile(PLUserPublishingProductProfile const& profile, bool managedAccount,
    bool bookStoreAllowed)
{
    if (!profile.buyParameters)
        return 0;
    if (managedAccount)
        return 3;
    return bookStoreAllowed ? 1 : 3;
}

std::shared_ptr<OsBarButtonItem> RDBasePresentingViewController::assetViewControllerBuyButtonItem(PLAssetViewController&, bool isSample, bool isPreorder,
    std::string const& storeID)
{
    if (!isSample || isPreorder || storeID.empty())
        return nullptr;
    if (!m_buyButtonItem) {
        m_buyButtonItem = OsBarButtonItem::create(std::string(), [weak = weakAs<RDBasePresentingViewController>()] {
            if (auto self = weak.lock())
                self->requestToBuy();
        });
        m_buyButtonItem->accessibilityIdentifier = "RDBuyButton";
        m_buyButtonModeState = 0;
        m_storeID = storeID;
        m_sampleProfileFuture->get([weak = weakAs<RDBasePresentingViewController>()](std::optional<PLUserPublishingProductProfile> const& profile,
                                       std::optional<OsError> const&) {
            OsDispatchQueue::main()->async([weak, profile] {
                auto self = weak.lock();
                if (self && profile)
                    self->configureBuyButtonForProfile(*profile);
            });
        });
        fetchSampleProfileFuture();
    }
    return m_buyButtonItem;
}

std::shared_ptr<RDBasePresentingViewController::ProfileFuture> RDBasePresentingViewController::fetchSampleProfileFuture()
{
    HX_CHECK_MAIN_THREAD();
    if (std::exchange(m_didFetchProfile, true))
        return m_sampleProfileFuture;
    auto storeID = m_storeID.empty() ? m_assetID : m_storeID;
    auto future = m_sampleProfileFuture;
    auto answer = [future, storeID](std::map<std::string, PLUserPublishingProductProfile> profiles, std::optional<OsError> error) {
        std::optional<PLUserPublishingProductProfile> profile;
        if (!profiles.empty())
            profile = profiles.rbegin()->second;
        OsDispatchQueue::main()->async([future, storeID, profile, error] {
            if (profile && profile->buyParameters)
                return future->set(profile, std::nullopt);
            future->set(std::nullopt, error ? *error
                                             : OsError("RDAssetPresentingViewControllerErrorDomain", 1001, OsDictionary { { "storeID", storeID } }));
        });
    };
    if (m_profileFetcher)
        m_profileFetcher({ storeID }, answer);
    else
        answer({}, std::nullopt);
    return m_sampleProfileFuture;
}

void RDBasePresentingViewController::configureBuyButtonForProfile(PLUserPublishingProductProfile const& profile)
{
    HX_CHECK_MAIN_THREAD();
    if (!m_buyButtonItem)
        return;
    m_buyButtonItem->title = profile.actionTextWithType(0).value_or(std::string());
    auto accounts = GZAccountsProvider::sharedProvider();
    auto restrictions = GZRestrictionsProvider::sharedProvider();
    m_buyButtonModeState = buyButtonModeStateForProfile(profile, accounts && accounts->isStoreAccountManagedKestraneID(),
        !restrictions || restrictions->isBookStoreAllowed());
    m_buyButtonItem->isEnabled = m_buyButtonModeState == 1;
}

void RDBasePresentingViewController::requestToBuy()
{
    if (!m_assetViewController)
        return;
    m_buyButtonEnabled = false;
    m_buyButtonModeState = 2;
    assetViewControllerRequestToBuy(*m_assetViewController, [weak = weakAs<RDBasePresentingViewController>()](bool success, std::optional<OsError>) {
        OsDispatchQueue::main()->async([weak, success] {
            auto self = weak.lock();
            if (!self)
                return;
            if (!success) {
                self->m_buyButtonModeState = 1;
                self->m_buyButtonEnabled = true;
                return;
            }
            self->m_sampleProfileFuture->get([weak](std::optional<PLUserPublishingProductProfile> const& profile, std::optional<OsError> const&) {
                auto self = weak.lock();
                // A preorder has nothing more to buy; a bought book is
                // reloaded by the purchase monitor instead.
                if (self && profile && profile->isPreorder) {
                    self->m_buyButtonItem.reset();
                    self->assetPresenterUpdateToolbars();
                }
            });
        });
    });
}

void RDBasePresentingViewController::setUpAccessibilityForPresentedBook()
{
    for (auto candidate = viewIfLoaded(); candidate; candidate = candidate->superview()) {
        if (candidate->className() == "OsTransitionView") {
            candidate->setAccessibilityIdentifier("Presented Book Transition View");
            return;
        }
    }
}

RDBasePresentingViewController::~RDBasePresentingViewController()
{
    for (auto const& observer : m_libraryObservers)
        OsNotificationCenter::defaultCenter()->removeObserver(observer);
    if (m_successfullyOpenedTimer)
        m_successfullyOpenedTimer->invalidate();
    if (m_confirmActiveTimer)
        m_confirmActiveTimer->invalidate();
    if (m_assetLookup)
        m_assetLookup->cancel();
    m_sampleProfileFuture->cancel();
}

void RDBasePresentingViewController::commonInit()
{
    RDAssetPresentingViewController::registerDefaultsIfNeeded();
    m_transitioningViewController = RDTransitioningViewController::initWithContentViewController(nullptr);
    m_stateShouldOpen = true;
    setModalPresentationStyle(OsModalPresentationStyle::FullScreen);
    setDefinesPresentationContext(true);
    auto weak = weakAs<RDBasePresentingViewController>();
    auto center = OsNotificationCenter::defaultCenter();
    m_libraryObservers.push_back(center->addObserverForName(RDLibraryDownloadStatusNotification, nullptr, nullptr, [weak](OsNotification const& notification) {
        if (auto self = weak.lock())
            self->downloadStatusNotification(notification);
    }));
    m_libraryObservers.push_back(center->addObserverForName(RDLibraryOwnershipDidChangeNotification, nullptr, nullptr, [weak](OsNotification const& notification) {
        if (auto self = weak.lock())
            self->libraryOwnershipNotification(notification);
    }));
    registerAction(RDBasePresentingDetail::closeBookAction, [weak = weakAs<RDBasePresentingViewController>()](std::shared_ptr<OsObject> const&) {
        if (auto self = weak.lock())
            self->requestClose(true);
    });
}

void RDBasePresentingViewController::setUpWithPlaceholder(std::string assetID, std::shared_ptr<OsViewController> placeholder,
    std::shared_ptr<GZAssertion> const& hold, RDLibraryAssetProvider const* provider)
{
    m_assetID = std::move(assetID);
    m_placeholderViewController = std::move(placeholder);
    m_holdAnimationAssertion = std::dynamic_pointer_cast<RDAssetPresentingViewControllerHoldAnimationAssertion>(hold);
    m_libraryAssetProvider = provider;
    commonInit();
}

void RDBasePresentingViewController::setUpWithAssetViewController(std::string assetID, std::shared_ptr<PLAssetViewController> assetViewController,
    std::shared_ptr<PLHelper> helper, RDLibraryAssetProvider const* provider)
{
    m_assetID = std::move(assetID);
    m_assetViewController = std::move(assetViewController);
    m_assetHelper = std::move(helper);
    m_libraryAssetProvider = provider;
    if (m_assetViewController)
        m_assetViewController->setAssetViewControllerDelegate(weakAs<RDBasePresentingViewController>());
    commonInit();
}

void RDBasePresentingViewController::setAssetState(int64_t state)
{
    if (m_assetState == state)
        return;
    m_assetState = state;
    m_stateHistory.push_back(state);
}

void RDBasePresentingViewController::viewDidLoad()
{
    view()->setBackgroundColor(OsColor::systemBackgroundColor());
    view()->setAccessibilityIdentifier("RDAssetPresentingView");
    if (!m_assetViewController)
        view()->setOpaque(false);
    auto reader = m_assetViewController ? m_assetViewController->assetViewControllerViewController() : nullptr;
    m_transitioningViewController->setContentViewController(reader ? reader : m_placeholderViewController);
    addChildViewController(m_transitioningViewController);
    auto container = m_transitioningViewController->view();
    container->setFrame(view()->bounds());
    container->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
    view()->addSubview(container);
    m_transitioningViewController->didMoveToParentViewController(sharedAs<OsViewController>());
}

void RDBasePresentingViewController::viewDidLayoutSubviews()
{
    if (auto container = m_transitioningViewController->viewIfLoaded())
        container->setFrame(view()->bounds());
}

void RDBasePresentingViewController::viewWillTransitionToSizeWithTransitionCoordinator(OsSize size,
    std::shared_ptr<OsViewControllerTransitionCoordinator> const& coordinator)
{
    OsViewController::viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    m_stateFlags |= RDAssetPresentingFlagSizeTransition;
    auto ended = [weak = weakAs<RDBasePresentingViewController>()](OsViewControllerTransitionCoordinator&) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_stateFlags &= ~uint64_t(RDAssetPresentingFlagSizeTransition);
        // An open that became ready during the size change goes on now.
        if (auto deferred = std::exchange(self->m_transitionCompletedBlock, nullptr))
            deferred();
    };
    if (coordinator)
        coordinator->animateAlongsideTransition({}, ended);
    else {
        OsDispatchQueue::main()->async([ended] {
            auto immediate = OsViewControllerTransitionCoordinator::create(false, nullptr, nullptr);
            ended(*immediate);
        });
    }
}

void RDBasePresentingViewController::viewWillAppear(bool animated)
{
    if (m_stateShouldOpen && m_assetViewController) {
        startBookSuccessfullyOpenedTimer();
        updateLibraryAssetFromMetadataWithURL(m_assetViewController->assetViewControllerURL(), [weak = weakAs<RDBasePresentingViewController>(), animated] {
            auto self = weak.lock();
            if (!self || self->m_assetState != RDAssetPresentingStateNone)
                return;
            self->willOpenBookAnimated(animated);
            // The view came on screen while the file was read.
            if (std::exchange(self->m_didOpenWhenWillOpenEnds, false))
                self->didOpenBookAnimated(animated);
        });
    }
}

void RDBasePresentingViewController::viewDidAppear(bool animated)
{
    if (!m_stateShouldOpen)
        return;
    std::optional<RDLibraryAsset> asset;
    if (m_libraryAssetProvider)
        asset = m_libraryAssetProvider->libraryAssetOnMainQueueWithAssetID(m_assetID);
    RDBasePresentingDetail::presentingLog().notice("[{}] libraryAsset: {}", OsPrivate(m_assetID), OsPrivate(asset ? asset->title : std::string("none")));
    if (parentViewController() || presentingViewController())
        m_stateShouldOpen = false;

    if (m_assetViewController) {
        if (m_assetState == RDAssetPresentingStateOpening)
            didOpenBookAnimated(animated);
        else if (m_assetState == RDAssetPresentingStateNone)
            m_didOpenWhenWillOpenEnds = true;
        return;
    }
    if (m_autoOpen && asset && (asset->isLocal() || asset->streamable)) {
        auto open = [weak = weakAs<RDBasePresentingViewController>(), asset = *asset] {
            if (auto self = weak.lock())
                self->openAsset(asset);
        };
        if (m_autoOpenDelay > 0)
            OsDispatchQueue::main()->after(OsSeconds(m_autoOpenDelay), open);
        else
            open();
        return;
    }
    if (m_autoDownload)
        autoDownloadAsset();
}

void RDBasePresentingViewController::autoDownloadAsset()
{
    m_stateFlags |= RDAssetPresentingFlagAutoDownloading;
    if (m_downloadProgressBlock)
        m_downloadProgressBlock(0, false);
    RDBasePresentingDetail::presentingLog().notice("[{}] Attempt to resolve to local", OsPrivate(m_assetID));
    auto resolved = [weak = weakAs<RDBasePresentingViewController>()](std::optional<RDLibraryAsset> local) {
        OsDispatchQueue::main()->async([weak, local] {
            auto self = weak.lock();
            if (!self)
                return;
            RDBasePresentingDetail::presentingLog().notice("[{}] Auto Download resolved to Local.  Returned asset:{}", OsPrivate(self->m_assetID),
                OsPrivate(local ? local->assetID : std::string("none")));
            if (self->m_downloadProgressBlock)
                self->m_downloadProgressBlock(local ? 1.0 : 0.0, local.has_value());
            self->m_stateFlags &= ~uint64_t(RDAssetPresentingFlagAutoDownloading);
            if (!self->m_autoOpen)
                return;
            self->m_stateFlags |= RDAssetPresentingFlagAutoOpening;
            auto asset = self->m_libraryAssetProvider ? self->m_libraryAssetProvider->libraryAssetOnMainQueueWithAssetID(self->m_assetID) : std::nullopt;
            if (!asset) {
                // Nothing to open: the presenter goes, as after a failed lookup.
                self->loadWithAssetViewController(nullptr, nullptr);
                return;
            }
            bool resolving = self->m_resolver
                && self->m_resolver(*asset, [weak, asset = *asset](std::optional<OsError> error) {
                       if (error) {
                           RDBasePresentingDetail::presentingLog().error("Resolving {} failed: {}", OsPrivate(asset.assetID), OsPublic(error->description()));
                           return;
                       }
                       auto run = [weak, asset] {
                           OsDispatchQueue::main()->async([weak, asset] {
                               if (auto self = weak.lock())
                                   self->openAsset(asset);
                           });
                       };
                       if (auto library = RDLibrary::defaultLibrary())
                           library->addCustomOperationBlock(run);
                       else
                           run();
                   });
            if (!resolving)
                self->openAsset(*asset);
        });
    };
    if (m_localResolver)
        return m_localResolver(m_assetID, resolved);
    // Without the library's download service, only a book already on the
    // device resolves.
    auto asset = m_libraryAssetProvider ? m_libraryAssetProvider->libraryAssetOnMainQueueWithAssetID(m_assetID) : std::nullopt;
    resolved(asset && asset->isLocal() ? asset : std::nullopt);
}

void RDBasePresentingViewController::openAsset(RDLibraryAsset const& asset)
{
    if (asset.assetID.empty())
        RDBasePresentingDetail::presentingLog().notice("Expecting an assetID, but it is empty for libraryAsset: {}", OsPrivate(asset.title));
    else
        m_assetID = asset.assetID;
    waitForOngoingMigrationAttemptToFinish(asset, [weak = weakAs<RDBasePresentingViewController>()] {
        if (auto self = weak.lock())
            self->loadAssetVC();
    });
}

void RDBasePresentingViewController::loadAssetVC()
{
    RDBasePresentingDetail::presentingLog().notice("[{}] _loadAssetVC - localAssetBlock={}", OsPrivate(m_assetID), OsPublic(bool(m_loadAssetBlock)));
    auto weak = weakAs<RDBasePresentingViewController>();
    if (m_loadAssetBlock) {
        auto block = m_loadAssetBlock;
        block([weak](std::shared_ptr<PLAssetViewController> reader, std::shared_ptr<PLHelper> helper) {
            auto self = weak.lock();
            if (!self)
                return;
            self->loadWithAssetViewController(std::move(reader), std::move(helper));
            self->m_loadAssetBlock = nullptr;
        });
        return;
    }
    m_assetLookup = RDAssetLookup::assetLookupWithID(m_assetID, m_openOptions,
        [weak](std::shared_ptr<PLAssetViewController> reader, std::shared_ptr<PLHelper> helper, std::optional<OsError> error) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_assetLookup.reset();
            if (error)
                RDBasePresentingDetail::presentingLog().error("[{}] Lookup failed: {}", OsPrivate(self->m_assetID), OsPublic(error->description()));
            self->loadWithAssetViewController(std::move(reader), std::move(helper));
        },
        m_lookupEnvironment.value_or(RDAssetLookupEnvironment::standard()));
}

void RDBasePresentingViewController::loadWithAssetViewController(std::shared_ptr<PLAssetViewController> reader, std::shared_ptr<PLHelper> helper)
{
    HX_CHECK_MAIN_THREAD();
    RDBasePresentingDetail::presentingLog().notice("[{}] _loadWithAssetViewController - assetVC={}, helper={}", OsPrivate(m_assetID),
        OsPublic(bool(reader)), OsPublic(bool(helper)));
    if (!reader || !helper) {
        // Nothing can show the book: the presenter goes and the shelf stays usable.
        if (auto presenting = presentingViewController())
            presenting->dismissViewController(true, {});
        else if (auto handler = m_closeHandler.lock())
            handler->handleCloseAssetPresentingViewController(sharedAs<RDBasePresentingViewController>(), true);
        return;
    }
    std::vector<std::shared_ptr<OsView>> topViews;
    std::shared_ptr<HXCoverAnimatingSource> source;
    auto host = std::dynamic_pointer_cast<HXCoverAnimatingHost>(m_placeholderViewController);
    if (host) {
        topViews = host->coverAnimationHostTopViewsToFadeOut();
        source = host->coverAnimationHostSourceForItem(assetPresenterPermanentOrTemporaryAssetID());
    }
    auto weak = weakAs<RDBasePresentingViewController>();
    auto install = [weak, reader, helper, source] {
        if (auto self = weak.lock())
            self->installAssetViewController(reader, helper, source);
    };
    auto gate = [weak, install] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_stateFlags & RDAssetPresentingFlagSizeTransition)
            self->m_transitionCompletedBlock = install;
        else
            install();
    };
    auto fade = [topViews, gate] {
        if (topViews.empty())
            return gate();
        OsView::animateWithDuration(0.2, [topViews] {
            for (auto const& view : topViews)
                view->setAlpha(0);
        }, [gate](bool) { gate(); });
    };
    if (auto hold = m_holdAnimationAssertion.lock())
        hold->future()->get([fade](std::optional<bool> const&, std::optional<OsError> const&) { fade(); });
    else
        fade();
}

void RDBasePresentingViewController::installAssetViewController(std::shared_ptr<PLAssetViewController> reader, std::shared_ptr<PLHelper> helper,
    std::shared_ptr<HXCoverAnimatingSource> const& source)
{
    m_assetViewController = std::move(reader);
    m_assetHelper = std::move(helper);
    startBookSuccessfullyOpenedTimer();
    m_openInPlace = m_assetViewController->assetOpenedInPlace().value_or(false);
    auto animator = animatorForAsset(m_assetViewController->assetViewControllerAssetType(), false, true,
        source && source->coverAnimationSourceUseLargeCover(), true, m_openInPlace);
    animator->setCoverImage(source ? source->coverAnimationSourceImage() : std::nullopt);
    animator->setCoverShadowImage(m_coverShadowImage);
    std::weak_ptr<HXCoverAnimatingSource> weakSource = source;
    animator->setClosedCoverFrameBlock([weakSource] {
        auto source = weakSource.lock();
        return source ? source->coverAnimationSourceFrame() : OsRectZero;
    });
    animator->setPreTransitionBlock([weakSource] {
        if (auto source = weakSource.lock())
            source->coverAnimationSourcePrepare();
    });
    animator->setAssertions({});
    m_assetViewController->setAssetViewControllerDelegate(weakAs<RDBasePresentingViewController>());
    m_assetPresenterAnimator = animator;
    auto weak = weakAs<RDBasePresentingViewController>();
    updateLibraryAssetFromMetadataWithURL(m_assetViewController->assetViewControllerURL(), [weak, animator] {
        auto self = weak.lock();
        if (!self || !self->m_assetViewController)
            return;
        self->willOpenBookAnimated(true);
        auto scene = self->scenePresenter();
        self->m_stateFlags |= RDAssetPresentingFlagOpenTransition;
        if (scene)
            scene->presenterVisibleViewControllerWillChangeAnimated(true);
        self->m_transitioningViewController->transitionToContentViewController(self->m_assetViewController->assetViewControllerViewController(),
            animator, [weak, scene](bool) {
                auto self = weak.lock();
                if (!self)
                    return;
                self->m_placeholderViewController.reset();
                self->setMinifiedBarHidden(false);
                if (scene)
                    scene->presenterVisibleViewControllerDidChangeAnimated(true);
                self->didOpenBookAnimated(true);
            if (self->isViewLoaded())
                self->view()->setOpaque(true);
            self->m_stateFlags &= ~uint64_t(RDAssetPresentingFlagAutoOpening | RDAssetPresentingFlagOpenTransition);
            if (self->m_stateFlags & RDAssetPresentingFlagCloseAfterOpen) {
                self->dismissAnimatedImmediate(true, false);
                if (auto block = std::exchange(self->m_errorCloseBlock, nullptr))
                    block();
            }
        });
    });
}

void RDBasePresentingViewController::startInteractionTimer()
{
    if (!m_sessionID || !shouldTrackReadingSession() || m_confirmActiveTimer)
        return;
    m_confirmActiveTimer = OsTimer::scheduledTimer(OsSeconds(double(int64_t(timeThresholdForOpenEvent()))), false,
        [weak = weakAs<RDBasePresentingViewController>()](OsTimer&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_confirmActiveTimer.reset();
            HXBookReadingTimeTracker::sharedInstance()->promoteTrackedAsset(self->m_assetID, false);
        });
}

void RDBasePresentingViewController::cancelInteractionTimerIfNeeded()
{
    if (m_confirmActiveTimer)
        m_confirmActiveTimer->invalidate();
    m_confirmActiveTimer.reset();
}

void RDBasePresentingViewController::viewDidDisappear(bool)
{
    if (m_assetState == RDAssetPresentingStateOpen || m_assetState == RDAssetPresentingStateOpening)
        closeBook();
}

void RDBasePresentingViewController::willOpenBookAnimated(bool animated)
{
    if (!m_deferredURLOpenRequests)
        m_deferredURLOpenRequests.emplace();
    std::optional<RDLibraryAsset> asset;
    if (m_libraryAssetProvider)
        asset = m_libraryAssetProvider->libraryAssetOnMainQueueWithAssetID(assetPresenterPermanentOrTemporaryAssetID());
    bool snapshotting = isHostedForSnapshotting();
    if (!snapshotting && asset) {
        if (auto manager = RDUserActivityManager::sharedInstance())
            manager->startReadingAsset(*asset);
    }
    setAssetState(RDAssetPresentingStateOpening);
    if (asset) {
        m_isSupplementalContent = asset->isSupplementalContent;
        m_openInPlace = asset->dataSourceIdentifier == "com.kestrane.folira.RDLibraryDataSourceOpenInPlace";
    }
    m_filePresenter = RDAssetPresentingFilePresenter::initWithViewController(sharedAs<RDBasePresentingViewController>());
    if (!assetPresenterPermanentOrTemporaryAssetID().empty() && !snapshotting && asset)
        trackProgressForLibraryAsset(*asset);
    if (!m_assetViewController->assetViewControllerDelegate())
        m_assetViewController->setAssetViewControllerDelegate(weakAs<RDBasePresentingViewController>());
    if (auto const* preorder = m_openOptions.find(PLHelperNumberIsPreorderKey))
        m_assetViewController->setAssetIsPreordered(preorder->isBool() ? int64_t(preorder->boolValue()) : preorder->integerValue());
    else
        m_assetViewController->setAssetIsPreordered(std::nullopt);
    if (m_openInPlace && m_assetViewController->assetOpenedInPlace())
        m_assetViewController->setAssetOpenedInPlace(true);
    m_assetViewController->assetViewControllerWillOpen(animated);
    if (m_openLocation)
        m_assetViewController->openToLocation(m_openLocation, animated);
    else
        m_assetViewController->open(animated);
}

std::shared_ptr<RDMinifiedPresenting> RDBasePresentingViewController::minifiedPresenter() const
{
    if (m_minifiedPresenterWasSet)
        return m_minifiedPresenter.lock();
    auto manager = RDAppDelegate::sceneManager();
    return manager ? manager->minifiedFlowController() : nullptr;
}

void RDBasePresentingViewController::dismissAnimatedImmediate(bool animated, bool)
{
    if (auto presenting = presentingViewController())
        presenting->dismissViewController(animated, {});
    else if (auto handler = m_closeHandler.lock())
        handler->handleCloseAssetPresentingViewController(sharedAs<RDBasePresentingViewController>(), animated);
}

bool RDBasePresentingViewController::shouldTrackReadingSession() const
{
    if (!m_successfullyOpened || m_assetID.empty() || m_isSupplementalContent)
        return false;
    auto asset = m_libraryAssetProvider ? m_libraryAssetProvider->libraryAssetOnMainQueueWithAssetID(m_assetID) : std::nullopt;
    if (asset && (asset->isAudiobook() || asset->dataSourceIdentifier == "com.kestrane.folira.RDLibraryDataSourceOpenInPlace"))
        return false;
    return true;
}

void RDBasePresentingViewController::beginReadingSessionForEventType(int64_t eventType)
{
    if (eventType != 0 && eventType != 4) {
        RDBasePresentingDetail::currentBookLog().error("Attempted to begin reading session with wrong event: {} for assetID: {}", OsPublic(eventType),
            OsPrivate(m_assetID));
        return;
    }
    if (m_sessionID || !shouldTrackReadingSession())
        return;
    m_sessionID = OsUUID::random().uuidString();
    RDBasePresentingDetail::currentBookLog().notice("Starting reading session for book with assetID: {}", OsPrivate(m_assetID));
    HXBookReadingTimeTracker::sharedInstance()->trackReadingSessionBeganWithAssetID(m_assetID, *m_sessionID, eventType, 1);
}

void RDBasePresentingViewController::endReadingSessionForEventType(int64_t eventType, std::function<void(bool)> completion)
{
    if (!m_assetID.empty() && m_sessionID && shouldTrackReadingSession()) {
        RDBasePresentingDetail::currentBookLog().notice("Ending reading session for book with assetID: {}", OsPrivate(m_assetID));
        auto session = *std::exchange(m_sessionID, std::nullopt);
        HXBookReadingTimeTracker::sharedInstance()->trackReadingSessionEndedWithAssetID(m_assetID, session, eventType, 1,
            [completion](bool tracked) {
                if (completion)
                    completion(tracked);
            });
        return;
    }
    if (completion)
        completion(!m_assetID.empty() && m_assetID == RDAssetPresentingViewController::lastKnownSuccessfullyOpenedSpreadID());
}

void RDBasePresentingViewController::didOpenBookAnimated(bool animated)
{
    if (!isHostedForSnapshotting() && !m_assetID.empty()) {
        auto library = m_libraryWasSet ? m_library.lock() : RDLibrary::defaultLibrary();
        if (library)
            library->updateLibraryAssetWithID(m_assetID, OsDate::now());
    }
    setAssetState(RDAssetPresentingStateOpen);
    m_assetViewController->assetViewControllerDidOpenAnimated(animated);
    if (auto minified = minifiedPresenter())
        minified->minifiedPresenterDidOpenAssetID(m_assetID);
    auto asset = m_libraryAssetProvider ? m_libraryAssetProvider->libraryAssetOnMainQueueWithAssetID(m_assetID) : std::nullopt;
    if (asset)
        startLibraryMonitorsForAsset(*asset);
    sendDeferredURLOpenRequests();
    if (std::exchange(m_needToForcePagination, false)) {
        OsDispatchQueue::main()->async([weak = weakAs<RDBasePresentingViewController>()] {
            if (auto self = weak.lock(); self && self->m_assetViewController)
                self->m_assetViewController->forceRepagination();
        });
    }
    if (m_upSellData)
        m_assetViewController->setUpSellData(m_upSellData);
    OsNotificationCenter::defaultCenter()->postNotificationName(RDAssetPresentingBookOpenCompleteNotification);
    setUpAccessibilityForPresentedBook();
}

void RDBasePresentingViewController::closeBook()
{
    if (m_sessionID) {
        RDBasePresentingDetail::currentBookLog().notice("Ending reading session due to another asset being opened.");
        endReadingSessionForEventType(2, {});
    }
    // A reader still opening passes through "closing" too.
    setAssetState(RDAssetPresentingStateClosing);
    cancelSuccessfullyOpenedTimerIfNeeded();
    cancelInteractionTimerIfNeeded();
    if (m_assetViewController) {
        if (!(m_stateFlags & RDAssetPresentingFlagStateSavedForClose))
            m_assetViewController->saveStateClosing(true);
        m_assetViewController->close();
        m_assetViewController->setAssetViewControllerDelegate({});
    }
    m_deferredURLOpenRequests.reset();
    if (m_stateFlags & RDAssetPresentingFlagClosedWithError) {
        // A reader that failed must not come back at the next launch.
        RDAssetPresentingViewController::clearLastKnownSuccessfullyOpenBookID();
        RDAssetPresentingViewController::clearLastKnownSuccessfullyOpenedSpreadID();
    } else {
        updateLastOpenBookWithAssetID(std::nullopt);
    }
    if (m_filePresenter) {
        m_filePresenter->deactivate();
        m_filePresenter.reset();
    }
    if (auto minified = minifiedPresenter())
        minified->minifiedPresenterDidCloseAssetID(m_assetID, m_finishedConsuming);
    setAssetState(RDAssetPresentingStateClosed);
    OsNotificationCenter::defaultCenter()->postNotificationName(RDBookDidCloseNotificationName, sharedAs<OsObject>());
    m_stateShouldOpen = true;
}

void RDBasePresentingViewController::requestClose(bool animated)
{
    if (m_assetViewController)
        assetViewControllerWillHideAnimated(*m_assetViewController, animated, false, std::nullopt);
    else if (auto handler = m_closeHandler.lock())
        handler->handleCloseAssetPresentingViewController(sharedAs<RDBasePresentingViewController>(), animated);
}

bool RDBasePresentingViewController::assetViewControllerWillHideAnimated(PLAssetViewController& reader, bool animated, bool finishedConsuming,
    std::optional<OsError> const& error)
{
    m_finishedConsuming = finishedConsuming;
    if (error)
        m_stateFlags |= RDAssetPresentingFlagClosedWithError;
    m_stateFlags |= RDAssetPresentingFlagStateSavedForClose;
    reader.saveStateClosing(true);
    if (m_stateFlags & RDAssetPresentingFlagOpenTransition) {
        RDBasePresentingDetail::currentBookLog().notice("Asset requested to close but delaying it due to state: {}", OsPublic(int64_t(m_stateFlags)));
        m_stateFlags |= RDAssetPresentingFlagCloseAfterOpen;
        return true;
    }
    if (auto handler = m_closeHandler.lock())
        handler->handleCloseAssetPresentingViewController(sharedAs<RDBasePresentingViewController>(), animated);
    else
        RDBasePresentingDetail::currentBookLog().notice("Don't need to close asset view controller because it is already disconnected from its scene controller");
    return true;
}

void RDBasePresentingViewController::setFinishedForAssetID(std::string const& assetID, MarkFinishedCompletion completion)
{
    auto finish = [completion = std::move(completion)](MarkFinishedResult result) {
        if (completion)
            completion(result);
    };
    if (assetID.empty())
        return;
    auto library = m_libraryWasSet ? m_library.lock() : RDLibrary::defaultLibrary();
    if (!library) {
        RDBasePresentingDetail::currentBookLog().error("Cannot mark {} finished: no library", OsPublic(assetID));
        OsDispatchQueue::main()->async([finish] { finish(MarkFinishedResult::SaveFailed); });
        return;
    }
    auto service = m_readingActivityService;
    if (!service)
        if (auto delegate = RDAppDelegate::delegate())
            if (auto center = delegate->serviceCenter())
                service = center->registeredService<ReadingActivityService>(ReadingActivityService::serviceIdentifier);
    // The fetch, the change and its save all happen on the worker queue that
    // owns the context; only what follows a kept change goes to the main queue.
    library->performBlockOnWorkerQueue([weakLibrary = std::weak_ptr(library), assetID, service, finish](RDLibraryManagedObjectContext& context) {
        auto asset = context.existingAssetWithID(assetID);
        auto result = MarkFinishedResult::Marked;
        if (!asset)
            result = MarkFinishedResult::NotFound;
        else if (asset->isFinished)
            result = MarkFinishedResult::AlreadyFinished;
        else {
            context.setFinishedStateUserSetsFinished(assetID, OsDate::now());
            auto saving = weakLibrary.lock();
            std::optional<OsError> storeError;
            if (!saving || !saving->saveManagedObjectContext(context, &storeError) || storeError)
                result = MarkFinishedResult::SaveFailed;
            else
                asset = context.existingAssetWithID(assetID);
        }
        OsDispatchQueue::main()->async([assetID, asset, result, service, finish] {
            if (result == MarkFinishedResult::SaveFailed)
                RDBasePresentingDetail::currentBookLog().error("Marking {} finished was not saved", OsPublic(assetID));
            if (result == MarkFinishedResult::Marked) {
                if (service)
                    service->willMarkAssetFinished(assetID, true, asset->dateFinished);
                bool owned = !asset->isSample && !asset->isStoreItem;
                int64_t acquisition = owned ? (asset->storeID.empty() ? 2 : 1) : 0;
                YTEventReporter::sharedInstance()->emitMarkAsFinishedEvent(std::nullopt, assetID, acquisition,
                    YTContentTypeFromAssetType(asset->contentType), 0, asset->seriesType, 0);
            }
            finish(result);
        });
    });
}

void RDBasePresentingViewController::assetViewControllerSetFinishedAndClose(PLAssetViewController& reader, std::string const& assetID)
{
    if (assetID.empty())
        return;
    setFinishedForAssetID(assetID);
    assetViewControllerWillHideAnimated(reader, true, false, std::nullopt);
}

bool RDBasePresentingViewController::isAllowedBookURL(OsURL const& url)
{
    // Links out of a book go to the web or to mail, never to the program's
    // own deep links or to local files.
    auto scheme = url.scheme();
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool RDBasePresentingViewController::assetViewControllerOpenURL(PLAssetViewController&, OsURL const& url, bool likelyUserInitiated)
{
    if (!likelyUserInitiated || !isAllowedBookURL(url)) {
        RDBasePresentingDetail::currentBookLog().error("Refusing a link the book asked to open: {} userInitiated: {}", OsPrivate(url.absoluteString()),
            OsPublic(likelyUserInitiated));
        return false;
    }
    if (m_deferredURLOpenRequests) {
        auto& requests = *m_deferredURLOpenRequests;
        auto it = std::find_if(requests.begin(), requests.end(), [&](auto const& entry) { return entry.first == url; });
        if (it != requests.end())
            it->second = likelyUserInitiated;
        else
            requests.emplace_back(url, likelyUserInitiated);
        return true;
    }
    openURLNow(url, likelyUserInitiated);
    return true;
}

void RDBasePresentingViewController::sendDeferredURLOpenRequests()
{
    auto requests = std::move(m_deferredURLOpenRequests);
    m_deferredURLOpenRequests.reset();
    if (!requests)
        return;
    for (auto const& [url, userInitiated] : *requests)
        openURLNow(url, userInitiated);
}

void RDBasePresentingViewController::openURLNow(OsURL const& url, bool likelyUserInitiated)
{
    if (m_urlOpener)
        return m_urlOpener(url, likelyUserInitiated);
    auto manager = RDAppDelegate::sceneManager();
    if (!manager)
        return;
    RDAppSceneManager::URLHandlingOptions options;
    options.likelyUserInitiated = likelyUserInitiated;
    auto scene = RDAppDelegate::currentSceneController();
    // Not tagged as the program's own source: the link came from a book.
    manager->handleApplicationURL(url, std::nullopt, OsValue(), options, scene ? scene->newShowURLTransaction() : nullptr, {});
}

void RDBasePresentingViewController::startBookSuccessfullyOpenedTimer()
{
    RDBasePresentingDetail::currentBookLog().notice("Scheduling successfully opened timer");
    m_successfullyOpened = false;
    if (!m_assetID.empty())
        RDLastOpenBookManager::sharedInstance()->updateSuccessfullyOpenedBookForAssetID(m_assetID, false);
    cancelSuccessfullyOpenedTimerIfNeeded();
    m_successfullyOpenedTimer = OsTimer::scheduledTimer(OsSeconds(double(int64_t(timeThresholdForOpenEvent()))), false,
        [weak = weakAs<RDBasePresentingViewController>()](OsTimer&) {
            if (auto self = weak.lock())
                self->confirmBookSuccessfullyOpened();
        });
}

void RDBasePresentingViewController::cancelSuccessfullyOpenedTimerIfNeeded()
{
    if (m_successfullyOpenedTimer && m_successfullyOpenedTimer->isValid()) {
        RDBasePresentingDetail::currentBookLog().notice("Cancelling successfully opened timer");
        m_successfullyOpenedTimer->invalidate();
    }
    m_successfullyOpenedTimer.reset();
}

void RDBasePresentingViewController::confirmBookSuccessfullyOpened()
{
    m_successfullyOpenedTimer.reset();
    if (m_assetState != RDAssetPresentingStateOpen && m_assetState != RDAssetPresentingStateOpening)
        return;
    RDBasePresentingDetail::currentBookLog().notice("Book was confirmed successfully open.");
    updateLastOpenBookWithAssetID(m_assetID);
    RDAssetPresentingViewController::maybeUpdateSuccessfullyOpenedCurrentBook(m_assetID);
    m_successfullyOpened = true;
    if (!m_isSupplementalContent)
        RDLastOpenBookManager::sharedInstance()->updateSuccessfullyOpenedBookForAssetID(m_assetID, true);
    auto application = OsApplication::sharedApplication();
    if (application && application->applicationState() == OsApplicationState::Background) {
        RDBasePresentingDetail::currentBookLog().error("Attempted to start session while in the background for assetID: {}", OsPrivate(m_assetID));
        return;
    }
    RDBasePresentingDetail::currentBookLog().notice("Book was confirmed successfully open, start tracking.");
    beginReadingSessionForEventType(0);
}

void RDBasePresentingViewController::updateLastOpenBookWithAssetID(std::optional<std::string> const& assetID)
{
    std::optional<std::string> removing;
    if (!assetID)
        removing = m_assetID;
    std::optional<std::string> adding;
    if (assetID && !assetID->empty() && !m_isSupplementalContent)
        adding = *assetID;
    RDLastOpenBookManager::sharedInstance()->updateLastOpenBookByRemovingAssetID(removing, adding);
}

std::vector<std::shared_ptr<OsKeyCommand>> RDBasePresentingViewController::keyCommands() const
{
    static auto const escape = OsKeyCommand::create(OsKeyInputEscape, OsKeyModifierNone, RDBasePresentingDetail::closeBookAction, "Close Book");
    return { escape };
}

void RDBasePresentingViewController::appendDumpAttributes(std::string& out) const
{
    OsViewController::appendDumpAttributes(out);
    out += " assetID=" + m_assetID + " assetState=" + std::to_string(m_assetState);
}
