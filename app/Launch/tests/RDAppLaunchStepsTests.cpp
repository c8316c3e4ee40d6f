#include "AppInternalActionHandler.h"
#include "DWQuillanDAAPClient.h"
#include "HQRLocalCloudData.h"
#include "HQRUserPreferencesSync.h"
#include "HXLayerRenderer.h"
#include "HXSyncUserDefaults.h"
#include "LYUResourceLoader.h"
#include "MWUIResourceImageSet.h"
#include "RDAppAnalyticsManager.h"
#include "RDAppSceneManager.h"
#include "RDAudiobookController.h"
#include "RDAudiobookPlayer.h"
#include "RDCloudQuotaUIServices.h"
#include "RDDatabaseBackupFileManager.h"
#include "QXJFileWatcher.h"
#include "RDEngagementManager.h"
#include "RDSceneController.h"
#include "SCAOfflineCache.h"
#include "DWLockFile.h"
#include "GZAppGroup.h"
#include "GZNetworkMonitor.h"
#include "HXAnnotationSyncManager.h"
#include "HXBookReadingTimeTracker.h"
#include "HXCoverEffects.h"
#include "MWUIStoreServices.h"
#include "MWUITemplate.h"
#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"
#include "PLAssetEngine.h"
#include "PLRenderingCaches.h"
#include "RDAppAccountActionHandler.h"
#include "HXJSConfiguration.h"
#include "RDLastOpenBookManager.h"
#include "RDBookProgressController.h"
#include "RDCoverResourceProvider.h"
#include "RDLibraryAssetIsNewManager.h"
#include "RDLibraryItemStateProvider.h"
#include "MWUILibraryItemStateCenter.h"
#include "ReadingActivityService.h"
#include "RDAppLaunchHarness.h"
#include "RDLibrary.h"
#include "RDLibraryOperationObserver.h"
#include "RDMenuController.h"
#include "RDSnapshotManager.h"
#include "RDStandardItemsCacheManager.h"
#include "RDiAPController.h"
#include "SCAMetricsController.h"
#include "YTAppManager.h"

#include "OsAudioSession.h"
#include "OsPropertyList.h"
#include "OsLog.h"
#include "OsFetchRequest.h"
#include "OsManagedObjectContext.h"
#include "OsNetworkMonitor.h"
#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace RDAppLaunchStepsTestsDetail {
void launchFully(RDAppLaunchHarness& harness)
{
    harness.start();
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLaunched));
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionExtendedLaunchComplete));
    ASSERT_EVENTUALLY(harness.delegate->startupQueue() == nullptr);
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLibraryDidFinishReloading));
}

size_t NewFlagPassCount()
{
    size_t count = 0;
    for (auto const& record : OsSignpost::records())
        if (record.kind == OsSignpostRecord::Kind::TracePoint && record.code == 725353716 && record.arguments[0] == 12)
            ++count;
    return count;
}

// Makes a cache folder with one file in it, as the cache would.
void fill(std::string const& folder)
{
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/page-1") << "rendered";
}

std::vector<std::string> cacheFolders(std::string const& assetID)
{
    return { PLPictureBookRenderingCache::cacheFolderForIdentifier(assetID), PLPdfRenderingCache::cacheFolderForIdentifier(assetID),
        BEPageSnapshotCache::cacheFolderForIdentifier(assetID), RDTextIndex::indexFolderForName(assetID),
        RDSnapshotManager::snapshotFolderForAssetID(assetID) };
}
}

// What each launch step leaves behind once the launch is over.
TEST(RDAppLaunchSteps, EachStepDoesItsWork)
{
    using namespace RDAppLaunchStepsTestsDetail;
    // An annotation written by an older build, without a version.
    auto provider = PLAnnotationProvider::sharedInstance();
    provider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
        provider->insertAnnotationWithAssetID("book-1", "creator", "old-annotation", context);
        ASSERT_TRUE(context->save());
    });

    RDAppLaunchHarness harness;
    launchFully(harness);
    auto& delegate = *harness.delegate;
    auto library = delegate.library();
    ASSERT_TRUE(library);

    // Pre-launch queue.
    EXPECT_TRUE(RDStandardItemsCacheManager::isPrewarmed());
    EXPECT_EQ(RDiAPController::setupCount(), 1);
    EXPECT_TRUE(delegate.libraryOperationObserver());
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(DWLockFile::tunoraSyncLockFilePath()).parent_path()));
    EXPECT_TRUE(MWUITemplate::managerExists());
    EXPECT_TRUE(HXCoverEffects::sharedExists());
    EXPECT_EQ(OsAudioSession::sharedInstance()->category(), OsAudioSessionCategoryPlayback);
    EXPECT_EQ(PLAssetEngine::appInfoMgr(), harness.application);
    EXPECT_EQ(PLAssetEngine::storeMgr(), harness.application);

    // Launch finishing on the main thread.
    EXPECT_EQ(harness.application->minimumBackgroundFetchInterval(), 3600);
    EXPECT_TRUE(harness.application->isRegisteredForRemoteNotifications());
    EXPECT_EQ(YTAppManager::sharedInstance()->sessionGroupIdentifier(), std::optional<std::string>(GZFoliraGroupContainerIdentifier));
    ASSERT_TRUE(delegate.menuController());
    EXPECT_EQ(delegate.menuController()->sceneManager(), delegate.ownedSceneManager());

    // Start-up queue: the annotation store is open and upgraded once.
    EXPECT_TRUE(provider->isObjectraLoaded());
    provider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
        OsFetchRequest request("PLAnnotation");
        request.setPredicate(PLAnnotation::predicateForAnnotationWithUUID("old-annotation"));
        auto found = context->executeFetchRequest(request);
        ASSERT_TRUE(found && found->size() == 1);
        EXPECT_EQ(std::static_pointer_cast<PLAnnotation>(found->front())->annotationVersion(),
            std::optional<std::string>(kPLAnnotationUpgradeMinimumVersion));
    });
    EXPECT_EQ(provider->upgradeAnnotationsIfNeeded(), 0) << "the upgrade runs once per store";
    EXPECT_TRUE(library->collectionController()->enableCloudMerge());
    EXPECT_TRUE(library->assetDetailsManager()->enableCloudMerge());
    EXPECT_EQ(library->assetDetailsManager()->annotationProvider(), provider);
    EXPECT_EQ(HXBookReadingTimeTracker::sharedInstance()->libraryDelegate(), library);
    EXPECT_EQ(library->priceManager()->invalidationCount(), 1);
    EXPECT_TRUE(library->priceManager()->refetchPending());
    // Kick-off: the store services and annotation sync have their delegates.
    EXPECT_EQ(MWUIStoreServices::sharedInstance()->delegate(), harness.delegate);
    EXPECT_EQ(HXAnnotationSyncManager::sharedInstance()->delegate(), library->assetDetailsManager());

    // Extended launch: the action handlers (no internal one on this build),
    // metrics submission; the launch reload starts the network monitor.
    ASSERT_TRUE(delegate.appAccountActionHandler());
    ASSERT_TRUE(delegate.appGlobalActionHandler());
    EXPECT_EQ(delegate.appGlobalActionHandler()->delegate(), harness.delegate);
    EXPECT_FALSE(delegate.appGlobalActionHandler()->canPerformAction("folira_import:", nullptr)) << "no desktop-class bundle here";
    EXPECT_TRUE(delegate.appGlobalActionHandler()->canPerformAction("folira_openRecent:", nullptr));
    EXPECT_FALSE(delegate.appInternalActionHandler());
    EXPECT_TRUE(SCAMetricsController::shared()->isSubmitting());
    ASSERT_TRUE(delegate.networkMonitor());
    ASSERT_EVENTUALLY(delegate.networkMonitor()->isStarted());

    // The script start registers the library items' states and covers for
    // the template views.
    auto templates = MWUITemplate::manager();
    EXPECT_EQ(templates->stateProviderForKind("libraryItem"), delegate.libraryItemStateProvider()->stateCenter());
    EXPECT_EQ(templates->imageProviderForKind("libraryItem"),
        std::static_pointer_cast<LYUImageResourceProviding>(RDCoverResourceProvider::sharedInstance()));

    // Upgrading made the new-item manager over the library, answered by the
    // delegate; after the reload its whole-library new-flag pass ran, and the
    // progress texts are ready.
    auto isNew = delegate.libraryAssetIsNewManager();
    ASSERT_TRUE(isNew);
    EXPECT_EQ(isNew->library(), library);
    EXPECT_EQ(isNew->annotationProvider(), provider);
    EXPECT_EVENTUALLY(NewFlagPassCount() >= 1);
    EXPECT_TRUE(RDBookProgressController::sharedController());
    ASSERT_TRUE(isNew->delegate());
    isNew->delegate()->willMarkAssetFinished("book-1", true, OsDate { 1000 });
    auto marks = OsUserDefaults::standardUserDefaults()->objectForKey(ReadingActivityService::finishedMarksKey);
    ASSERT_TRUE(marks.isDictionary());
    EXPECT_EQ(marks.dictionaryValue()["book-1"], OsValue(OsDictionary { { "finished", true }, { "date", OsDate { 1000 } } }));

    // Becoming frontmost brings the menus to the key window.
    auto updates = delegate.menuController()->keyWindowUpdateCount();
    harness.application->resignActive();
    harness.application->becomeActive();
    EXPECT_EVENTUALLY(delegate.menuController()->keyWindowUpdateCount() == updates + 1);
}

// The launch work that reaches the store, sync and audiobook frameworks:
// preferences and sync switches shared with the extensions, the purchases
// client's state, the offline caches, the store's placeholder artwork, the
// audiobook commands and the engagement manager's personalisation.
TEST(RDAppLaunchSteps, SharedStateAndExtendedLaunchWork)
{
    using namespace RDAppLaunchStepsTestsDetail;
    auto standard = OsUserDefaults::standardUserDefaults();
    standard->setBool(true, "RDReadingGoalsIncludePDFsUserDefaultsKey");
    standard->setBool(true, HXSyncUserDefaults::collectionSyncKey);
    standard->setObject(OsValue(OsDictionary { { DWQuillanDAAPClient::syncInProgressKey, true }, { "revision", 7 } }),
        DWQuillanDAAPClient::stateDefaultsKey);
    standard->setBool(true, "SCARunFromOfflineCache");
    // Signed in to the account the program accepted: its cloud data stays.
    GZAppGroup::folira()->userDefaults()->setObject("token-A", HQRNimbraIdentityTokenTracker::currentTokenKey);
    standard->setObject("token-A", HQRNimbraIdentityTokenTracker::acknowledgedTokenKey);
    std::filesystem::create_directories(HQRLocalCloudData::folderForComponent("Library"));
    std::filesystem::create_directories(LYUResourceLoader::offlineCachePath());
    for (auto name : { "a.json", "b.css" })
        std::ofstream(LYUResourceLoader::offlineCachePath() + "/" + name) << "cached";

    RDAppLaunchHarness harness;
    launchFully(harness);
    auto& delegate = *harness.delegate;
    auto group = GZAppGroup::folira()->userDefaults();

    // Main thread and work loop.
    EXPECT_TRUE(HXLayerRenderer::hasSharedInstance());
    EXPECT_TRUE(std::filesystem::is_directory(HQRLocalCloudData::folderForComponent("Library")));
    EXPECT_EVENTUALLY(group->persistentDomain()["RDReadingGoalsIncludePDFsUserDefaultsKey"] == OsValue(true));
    ASSERT_TRUE(delegate.bcSyncUserDefaultsStateHandler());
    EXPECT_EQ(delegate.bcSyncUserDefaultsStateHandler()->stateDictionary()[HXSyncUserDefaults::collectionSyncKey], OsValue(true));
    // The purchases client: warmed, and the stale sync flag cleared.
    EXPECT_TRUE(DWQuillanDAAPClient::sharedClient()->isPrewarmed());
    auto state = standard->objectForKey(DWQuillanDAAPClient::stateDefaultsKey);
    ASSERT_TRUE(state.isDictionary());
    EXPECT_FALSE(state.dictionaryValue().contains(DWQuillanDAAPClient::syncInProgressKey));
    EXPECT_EQ(state.dictionaryValue()["revision"], OsValue(7));
    // Offline caches, asked for by the defaults.
    EXPECT_EVENTUALLY(LYUResourceLoader::prewarmedResourceCount() == 2);
    EXPECT_EVENTUALLY(SCAStoreHTTPRequest::prewarmedResponseCount() == 0);
    // Kick-off.
    auto placeholder = MWUIResources::resolveImageNamed("placeholderBooks");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->imageName, "RelatedProxyGraphicBook");
    EXPECT_EQ(placeholder->renderingMode, MWUIImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(RDCloudQuotaUIServices::sharedInstance()->observerCount(), 1u);
    EXPECT_TRUE(HXSyncUserDefaults::isCollectionSyncOptedIn());

    // Extended launch: the audiobook commands find their target through the
    // delegate while an audiobook is current.
    ASSERT_TRUE(delegate.audiobookController());
    EXPECT_FALSE(delegate.targetForActionWithSender(RDAudiobookTogglePlayPauseAction, nullptr));
    auto player = RDAudiobookPlayer::sharedInstance();
    player->setCurrentAudiobook(RDAudiobook { "audio-1", 3600 }, 0);
    EXPECT_EQ(delegate.targetForActionWithSender(RDAudiobookTogglePlayPauseAction, nullptr), delegate.audiobookController());
    EXPECT_TRUE(harness.application->tryToPerformAction(RDAudiobookTogglePlayPauseAction, nullptr));
    EXPECT_EQ(player->state(), 2) << "playing";
    EXPECT_TRUE(harness.application->tryToPerformAction(RDAudiobookSkipForwardAction, nullptr));
    EXPECT_EQ(player->positionInCurrentAudiobook(), RDAudiobookController::skipInterval);
    EXPECT_EQ(delegate.targetForActionWithSender("folira_openRecent:", nullptr), delegate.appGlobalActionHandler());
    EXPECT_FALSE(delegate.targetForActionWithSender("folira_unknown:", nullptr));
    // The engagement manager reports the open and takes the primary
    // window's personalisation controller.
    auto engagement = delegate.engagementManager();
    ASSERT_TRUE(engagement);
    EXPECT_EQ(engagement->appOpenEvents(), 1);
    auto analytics = delegate.primarySceneControllerAnalyticsManager();
    ASSERT_TRUE(analytics);
    ASSERT_EVENTUALLY(engagement->personalizationEventController());
    EXPECT_EQ(engagement->personalizationEventController(), analytics->personalizationEventController());
    EXPECT_EQ(analytics->personalizationEventController()->engagementManager(), engagement);
    EXPECT_TRUE(engagement->isSessionDonorSetUp());
}

// A sign-out from the cloud service that the program has not accepted yet
// deletes the local copies of cloud data at the next launch, every store in
// turn, and then accepts that no account is signed in.
TEST(RDAppLaunchSteps, CloudLogoutDeletesLocalCloudData)
{
    using namespace RDAppLaunchStepsTestsDetail;
    OsUserDefaults::standardUserDefaults()->setObject("token-A", HQRNimbraIdentityTokenTracker::acknowledgedTokenKey);
    std::vector<std::string> components { "Library", "Annotations", "ReadingStatisticsSync", "ReadingStatistics", "NimbraBase", "GlobalMetadata" };
    for (auto const& component : components) {
        std::filesystem::create_directories(HQRLocalCloudData::folderForComponent(component));
        std::ofstream(HQRLocalCloudData::folderForComponent(component) + "/data") << "cloud";
    }
    RDAppLaunchHarness harness;
    launchFully(harness);
    for (auto const& component : components)
        EXPECT_FALSE(std::filesystem::exists(HQRLocalCloudData::folderForComponent(component))) << component;
    EXPECT_EQ(OsLogStore::find("User logged out from Nimbra.  Deleting local copies of cloud data.").size(), 1u);
    EXPECT_EQ(OsLogStore::find("Deleted local copies of cloud data in response to logout.").size(), 1u);
    EXPECT_TRUE(OsUserDefaults::standardUserDefaults()->objectForKey(HQRNimbraIdentityTokenTracker::acknowledgedTokenKey).isNull());
}

// The sibling program's sync sidecar is merged at launch, and again when it
// changes; annotations the store already has are not added twice.
TEST(RDAppLaunchSteps, SyncSidecarIsMergedAndWatched)
{
    using namespace RDAppLaunchStepsTestsDetail;
    auto path = RDDatabaseBackupFileManager::mergeSyncSidecarPath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    auto annotation = [](char const* uuid) {
        return OsValue(OsDictionary { { "annotationUuid", uuid }, { "annotationAssetID", "book-9" } });
    };
    auto write = [&](OsArray annotations) {
        ASSERT_TRUE(OsPropertyListWriteFile(OsValue(OsDictionary { { "annotations", OsValue(std::move(annotations)) } }), path,
            OsPropertyListFormat::XML));
    };
    write({ annotation("side-1") });
    RDAppLaunchHarness harness;
    launchFully(harness);
    auto provider = PLAnnotationProvider::sharedInstance();
    auto count = [&](std::string const& uuid) {
        size_t found = 0;
        provider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
            OsFetchRequest request("PLAnnotation");
            request.setPredicate(PLAnnotation::predicateForAnnotationWithUUID(uuid));
            if (auto result = context->executeFetchRequest(request))
                found = result->size();
        });
        return found;
    };
    EXPECT_EVENTUALLY(count("side-1") == 1);
    write({ annotation("side-1"), annotation("side-2") });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return count("side-2") == 1; }, 4 * QXJFileWatcher::pollInterval));
    EXPECT_EQ(count("side-1"), 1u);
}

TEST(RDAppLaunchSteps, InternalBuildsGetTheInternalActionHandler)
{
    using namespace RDAppLaunchStepsTestsDetail;
    ::setenv("FOLIRA_INTERNAL_BUILD", "1", 1);
    RDAppLaunchHarness harness;
    launchFully(harness);
    ASSERT_TRUE(harness.delegate->appInternalActionHandler());
    EXPECT_EQ(harness.delegate->appInternalActionHandler()->sceneManager(), harness.delegate->ownedSceneManager());
    ::unsetenv("FOLIRA_INTERNAL_BUILD");
}

// Only a completed operation of type 0 that names books purges, and it
// purges every reader cache of exactly those books.
TEST(RDLibraryOperationObserver, PurgesTheReaderCachesOfChangedBooks)
{
    using namespace RDAppLaunchStepsTestsDetail;
    auto observer = RDLibraryOperationObserver::init();
    struct Row {
        char const* name;
        OsDictionary userInfo;
        bool purges;
    };
    std::vector<Row> const rows {
        { "type 1", { { RDLibraryOperationTypeKey, int64_t(1) }, { RDLibraryOperationAssetIDsKey, OsArray { "a" } } }, false },
        { "type 0, empty list", { { RDLibraryOperationTypeKey, int64_t(0) }, { RDLibraryOperationAssetIDsKey, OsArray {} } }, false },
        { "no user info", {}, false },
        { "type 0", { { RDLibraryOperationTypeKey, int64_t(0) }, { RDLibraryOperationAssetIDsKey, OsArray { "a" } } }, true },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        for (auto const& folder : cacheFolders("a"))
            fill(folder);
        fill(PLPdfRenderingCache::cacheFolderForIdentifier("b"));
        OsNotificationCenter::defaultCenter()->postNotificationName(RDLibraryOperationCompleteNotification, nullptr, row.userInfo);
        for (auto const& folder : cacheFolders("a"))
            EXPECT_EVENTUALLY(std::filesystem::exists(folder) != row.purges) << folder;
        EXPECT_TRUE(std::filesystem::exists(PLPdfRenderingCache::cacheFolderForIdentifier("b"))) << "other books keep their caches";
    }
    // An identifier that is not a plain name never reaches outside a cache.
    EXPECT_TRUE(PLPdfRenderingCache::cacheFolderForIdentifier("../b").empty());
}

TEST(RDAppDelegateNetwork, ConnectedOnlyWhenReachableWithoutSetUp)
{
    RDAppLaunchHarness harness;
    harness.start({}, false);
    struct Row {
        OsNetworkConnectivity connectivity;
        bool connected;
    };
    for (auto row : { Row { OsNetworkConnectivity::Full, true }, Row { OsNetworkConnectivity::Portal, false },
             Row { OsNetworkConnectivity::Local, false }, Row { OsNetworkConnectivity::None, false } }) {
        SCOPED_TRACE(int64_t(row.connectivity));
        OsNetworkMonitor::setStateForTesting(OsNetworkState { row.connectivity });
        EXPECT_EQ(harness.delegate->isConnectedToInternet(), row.connected);
    }
    OsNetworkMonitor::setStateForTesting(std::nullopt);
}

// Once the launch reload has started the observations, the delegate hears
// when the network comes back, but not a portal that still needs a sign-in.
TEST(RDAppDelegateNetwork, HearsWhenTheNetworkBecomesReachable)
{
    using namespace RDAppLaunchStepsTestsDetail;
    OsNetworkMonitor::setStateForTesting(OsNetworkState { OsNetworkConnectivity::None });
    RDAppLaunchHarness harness;
    launchFully(harness);
    ASSERT_EVENTUALLY(OsNetworkMonitor::isMonitoring());
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    auto reachable = [] { return OsLogStore::find("Network now reachable.  Is user opted in: NO", "RDAppDelegate").size(); };
    OsNetworkMonitor::setStateForTesting(OsNetworkState { OsNetworkConnectivity::Portal });
    OsTestRunMainLoopUntil([] { return false; }, 0.1);
    EXPECT_EQ(reachable(), 0u);
    OsNetworkMonitor::setStateForTesting(OsNetworkState { OsNetworkConnectivity::Full });
    EXPECT_EVENTUALLY(reachable() == 1u);
    ASSERT_EVENTUALLY(harness.delegate->networkMonitor()->isSatisfied());
    OsNetworkMonitor::setStateForTesting(std::nullopt);
}

namespace RDAppLaunchStepsTestsDetail {
// A book confirmed open when the application last went away, days ago.
void leaveLastBook(double daysAway)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setObject("book-9", RDLastOpenBookManager::lastBookKey);
    defaults->setBool(true, RDLastOpenBookManager::successfullyOpenedBookKey);
    defaults->setObject(OsValue(OsDictionary { { "book-9", true } }), RDLastOpenBookManager::mappingsKey);
    defaults->setObject(OsDate::now().addingTimeInterval(-daysAway * 86400), RDLastOpenBookManager::backgroundTimeKey);
}
}

// Another display about to show a book of its own keeps the launch from
// reopening the last one; the book stays remembered.
TEST(RDAppLaunchSteps, SuppressedLaunchLeavesTheLastBookClosed)
{
    using namespace RDAppLaunchStepsTestsDetail;
    leaveLastBook(0.1);
    RDAppLaunchHarness harness;
    harness.start([](RDAppDelegate& delegate) { delegate.setSuppressOpenLastBook(true); });
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLaunched));
    OsTestRunMainLoopUntil([] { return false; }, 0.3);
    EXPECT_TRUE(OsLogStore::find("Open Last Known Book").empty());
    EXPECT_EQ(OsUserDefaults::standardUserDefaults()->stringForKey(RDLastOpenBookManager::lastBookKey), std::optional<std::string>("book-9"));
}

// How long the application may be away before the last book is forgotten
// comes from the scripts' configuration: five days away is within a
// configured ten-day window, so the launch goes on to reopen it; beyond
// it, upgrading forgets the book before the first window shows.
TEST(RDAppLaunchSteps, LastBookIsReopenedWithinTheConfiguredTimeAway)
{
    using namespace RDAppLaunchStepsTestsDetail;
    leaveLastBook(5);
    HXJSConfiguration::sharedInstance()->updateConfiguration(OsDictionary { { "openBookClosedSpreadBehaviorOverride", 10.0 } });
    RDAppLaunchHarness harness;
    harness.start();
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLaunched));
    EXPECT_EQ(RDLastOpenBookManager::sharedInstance()->config().openBookClosedSpreadBehaviorOverride, 10.0);
    EXPECT_EVENTUALLY(!OsLogStore::find("Open Last Known Book").empty());

    // The scripts shorten the window: the book is forgotten at once.
    leaveLastBook(5);
    HXJSConfiguration::sharedInstance()->updateConfiguration(OsDictionary { { "openBookClosedSpreadBehaviorOverride", 2.0 } });
    EXPECT_EVENTUALLY(OsUserDefaults::standardUserDefaults()->objectForKey(RDLastOpenBookManager::lastBookKey).isNull());
}
