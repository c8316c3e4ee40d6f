#include "RDUserActivityManager.h"

#include "HXSignpostLogs.h"
#include "RDAppDelegate.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAppSceneManager.h"
#include "RDLibrary.h"
#include "RDSceneController.h"

#include "OsApplication.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsSceneSession.h"
#include "OsUserActivity.h"

std::shared_ptr<RDUserActivityManager> RDUserActivityManager::sharedInstance()
{
    static auto const instance = std::shared_ptr<RDUserActivityManager>(new RDUserActivityManager);
    return instance;
}

std::shared_ptr<RDAppSceneManager> RDUserActivityManager::sceneManager() const
{
    return RDAppDelegate::sceneManager();
}

void RDUserActivityManager::setCurrentActivity(std::shared_ptr<OsUserActivity> activity)
{
    if (m_currentActivity && m_currentActivity != activity)
        m_currentActivity->resignCurrent();
    m_currentActivity = std::move(activity);
    if (m_currentActivity)
        m_currentActivity->becomeCurrent();
}

void RDUserActivityManager::startReadingAsset(RDLibraryAsset const& asset)
{
    if (asset.assetID.empty())
        return;
    auto activity = OsUserActivity::create(RDUserActivityTypeAssetReading);
    activity->setTitle(asset.title);
    activity->setUserInfo(OsDictionary { { "assetID", asset.assetID } });
    activity->setPersistentIdentifier(persistentIdentifierForOpenBookActivityAsset(asset.assetID));
    activity->setEligibleForHandoff(true);
    activity->setEligibleForPrediction(true);
    setCurrentActivity(activity);
}

void RDUserActivityManager::willEnterForeground()
{
    if (m_currentActivity)
        m_currentActivity->becomeCurrent();
}

void RDUserActivityManager::didEnterBackground()
{
    if (m_currentActivity)
        m_currentActivity->resignCurrent();
}

bool RDUserActivityManager::willContinueActivityWithType(std::string const& type, std::shared_ptr<RDSceneController> const&)
{
    return type == RDUserActivityTypeAssetReading || type == OsSearchableItemActionType;
}

std::string RDUserActivityManager::persistentIdentifierForOpenBookActivityAsset(std::string const& assetID)
{
    return std::string(RDUserActivityOpenBookIdentifierPrefix) + "." + assetID;
}

std::string RDUserActivityManager::persistentIdentifierForPlayAudiobookActivityWithAssetID(std::string const& assetID)
{
    return std::string(RDUserActivityPlayAudiobookIdentifierPrefix) + "." + assetID;
}

std::optional<std::string> RDUserActivityManager::assetIDFromSearchableItemIdentifier(std::string const& identifier)
{
    constexpr std::string_view indexed = "OSUA:";
    if (!identifier.starts_with(indexed))
        return identifier;
    auto rest = identifier.substr(indexed.size());
    for (auto prefix : { RDUserActivityOpenBookIdentifierPrefix, RDUserActivityPlayAudiobookIdentifierPrefix }) {
        auto withDot = std::string(prefix) + ".";
        if (rest.starts_with(withDot))
            return rest.substr(withDot.size());
    }
    HXSceneLog().error("Unable to parse identifier \"{}\" for user activity", OsPrivate(identifier));
    return std::nullopt;
}

bool RDUserActivityManager::continueActivity(std::shared_ptr<OsUserActivity> const& activity,
    std::shared_ptr<RDSceneController> const& sceneController)
{
    if (!activity)
        return false;
    auto session = sceneController ? sceneController->session() : nullptr;
    HXSceneLog().info("activityManager continueActivity: activityType={}, userInfo={}, withSceneID={}",
        OsPublic(activity->activityType()), OsPrivate(OsValue(activity->userInfo()).debugDescription()),
        OsPublic(session ? session->persistentIdentifier() : std::string("(null)")));

    std::optional<std::string> assetID;
    auto const& type = activity->activityType();
    if (type == RDUserActivityTypeAssetReading) {
        if (auto value = activity->userInfo().find("assetID"); value && value->isString())
            assetID = value->stringValue();
    } else if (type == OsSearchableItemActionType) {
        if (auto value = activity->userInfo().find(OsSearchableItemActivityIdentifier); value && value->isString())
            assetID = assetIDFromSearchableItemIdentifier(value->stringValue());
    }
    if (assetID && !assetID->empty()) {
        HXSceneLog().info("Handling incoming assetID to continue user activity: {}", OsPrivate(*assetID));
        auto manager = sceneManager();
        auto coordinator = manager ? manager->launchCoordinator() : nullptr;
        if (!coordinator)
            return false;
        auto mask = RDAppLaunchConditionMaskFor(RDAppLaunchConditionLibraryDidInitialize)
            | RDAppLaunchConditionMaskFor(RDAppLaunchConditionInitialWindowSceneDidConnect);
        coordinator->appLaunchCoordinatorOnConditionMask(mask, [self = sharedAs<RDUserActivityManager>(), assetID = *assetID](bool) {
            OsDispatchQueue::main()->async([self, assetID] {
                auto library = RDLibrary::defaultLibrary();
                auto asset = library ? library->libraryAssetOnMainQueueWithAssetID(assetID) : std::nullopt;
                if (!asset) {
                    HXSceneLog().error("Failed to find any asset with assetID {}", OsPrivate(assetID));
                    return;
                }
                auto manager = self->sceneManager();
                if (!manager)
                    return;
                // Book windows are not offered here yet: every book opens in the primary window.
                manager->requestPrimaryScene([self, assetID, title = asset->title](std::shared_ptr<RDSceneController> controller) {
                    if (!controller)
                        return;
                    HXSceneLog().info("Asking scene controller to open book with assetID {}, book={}", OsPrivate(assetID), OsPrivate(title));
                    self->continueOpenBookActivity(assetID, controller);
                });
            });
        });
        return true;
    }
    if (type == OsUserActivityTypeBrowsingWeb && activity->webpageURL()) {
        auto appDelegate = RDAppDelegate::delegate();
        if (!appDelegate)
            return false;
        appDelegate->applicationOpenURLOptionsSceneController(*activity->webpageURL(), {}, nullptr);
        return true;
    }
    return false;
}

void RDUserActivityManager::continueOpenBookActivity(std::string const& assetID, std::shared_ptr<RDSceneController> const& sceneController)
{
    auto manager = sceneManager();
    auto presenter = manager ? manager->bookPresenter() : nullptr;
    if (!presenter || !sceneController)
        return;
    OsDictionary options {
        { "RDBookPresentingUseLargeCoverIfNeeded", true },
        { "PLAudiobookOptionsShouldNotAutoplayKey", false },
        { "RDBookPresentingFromUserActivity", true },
    };
    presenter->showAssetWithTransaction(sceneController->newShowAssetTransaction(), assetID, nullptr, options, nullptr);
}
