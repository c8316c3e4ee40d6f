#include "HXBackgroundTaskAssertion.h"
#include "HXCacheManager.h"
#include "RDCoverCacheURLSchemeHandler.h"
#include "MWUIWelcomeScreenItem.h"
#include "PLAnnotationProvider.h"
#include "PLEPubPictureBookPlugin.h"
#include "PLPDFPlugin.h"
#include "PLPluginRegistry.h"
#include "RDAudiobookPlugin.h"
#include "REEpubPlugin.h"
#include "RDAppLaunchHarness.h"
#include "RDAppDelegate.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAppRegistration.h"
#include "RDAppSceneManager.h"
#include "RDApplication.h"
#include "RDLibrary.h"
#include "RDLibraryBuild.h"
#include "RDLibraryDataSource.h"

#include "OsButton.h"
#include "OsDevice.h"
#include "OsGraphicsContext.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsUITestHooks.h"
#include "OsUserDefaults.h"
#include "OsViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace RDAppLaunchTestsDetail {
using LaunchHarness = RDAppLaunchHarness;

std::shared_ptr<PLAnnotationProvider> pluginAnnotationProvider(std::shared_ptr<PLPlugin> const& plugin)
{
    if (auto pdf = std::dynamic_pointer_cast<PLPDFPlugin>(plugin))
        return pdf->sharedAnnotationProvider();
    if (auto epub = std::dynamic_pointer_cast<REEpubPlugin>(plugin))
        return epub->sharedAnnotationProvider();
    if (auto pictureBook = std::dynamic_pointer_cast<PLEPubPictureBookPlugin>(plugin))
        return pictureBook->sharedAnnotationProvider();
    if (auto audiobook = std::dynamic_pointer_cast<RDAudiobookPlugin>(plugin))
        return audiobook->sharedAnnotationProvider();
    return nullptr;
}

std::vector<uint64_t> launchSteps()
{
    std::vector<uint64_t> steps;
    for (auto const& record : OsSignpost::records()) {
        if (record.kind == OsSignpostRecord::Kind::TracePoint && record.code == 725353712)
            steps.push_back(record.arguments[0]);
    }
    return steps;
}

// A welcome item that shows a screen until its button is tapped.
class ShowingWelcomeItem : public OsObject, public MWUIWelcomeScreenItem {
public:
    bool dismissed { false };
    bool welcomeScreenShouldShow() override { return true; }
    bool welcomeScreenShouldDisplayNavigationBar() override { return false; }
    std::shared_ptr<OsViewController> welcomeScreenViewControllerWithCompletion(Completion completion) override
    {
        auto screen = OsViewController::create();
        auto button = OsButton::create("Done");
        button->setAccessibilityIdentifier("TestWelcomeDone");
        button->addAction([completion](OsButton&) { completion(std::string("library")); });
        screen->view()->addSubview(button);
        return screen;
    }
    void welcomeScreenViewControllerDidDismiss() override { dismissed = true; }
};

// A data source that has the cover of each of its books.
class LaunchCoverSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<LaunchCoverSource> create() { return std::shared_ptr<LaunchCoverSource>(new LaunchCoverSource); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }
    void bookCoverForLibraryAssetProperties(OsDictionary const& properties, OsSize, RDCoverCompletion completion) override
    {
        {
            std::lock_guard guard(lock);
            asked.push_back(properties["assetID"].stringValue());
        }
        OsImageContext context({ 30, 45 }, 1, true);
        context.context().setFillColor(OsColor::colorWithRGBA(0, 1, 0));
        context.context().fillRect({ { 0, 0 }, { 30, 45 } });
        completion(*context.image().pngData(), std::nullopt);
    }
    std::mutex lock;
    std::vector<std::string> asked;

private:
    LaunchCoverSource() : RDLibraryDataSource("com.kestrane.folira.test.launchcovers") { }
};

struct LaunchCoverResult {
    std::mutex lock;
    int calls { 0 };
    std::optional<BICDescribedImage> last;
    HXCacheManager::FetchCompletion completion()
    {
        return [this](std::optional<BICDescribedImage> image) {
            std::lock_guard guard(lock);
            ++calls;
            last = std::move(image);
        };
    }
    int count()
    {
        std::lock_guard guard(lock);
        return calls;
    }
};
}

TEST(RDAppLaunch, ReachesLaunchedAndBuildsInOrder)
{
    using namespace RDAppLaunchTestsDetail;
    OsSignpost::clearRecords();
    OsLogStore::clear();
    LaunchHarness harness;
    harness.start();
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLaunched));
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionExtendedLaunchComplete));
    ASSERT_EVENTUALLY(harness.delegate->startupQueue() == nullptr);

    auto steps = launchSteps();
    auto position = [&](uint64_t step) {
        auto found = std::find(steps.begin(), steps.end(), step);
        EXPECT_NE(found, steps.end()) << "step " << step << " never ran";
        return found - steps.begin();
    };
    // The pre-launch queue runs its steps in their fixed order.
    std::vector<uint64_t> const preLaunch { 52, 116, 10, 78, 32, 14, 34, 36, 38, 16, 70, 18, 40, 20 };
    for (size_t i = 1; i < preLaunch.size(); ++i)
        EXPECT_LT(position(preLaunch[i - 1]), position(preLaunch[i])) << preLaunch[i - 1] << " before " << preLaunch[i];
    // The library is built after it was queued, the services are set up after
    // it, and the start-up queue starts only then.
    EXPECT_LT(position(16), position(24));
    EXPECT_LT(position(25), position(54));
    EXPECT_LT(position(55), position(80));
    // The kick-off waits for both other queues before anything after it.
    std::vector<uint64_t> const startup { 80, 26, 27, 28, 29, 82, 90, 106, 108, 98 };
    for (size_t i = 1; i < startup.size(); ++i)
        EXPECT_LT(position(startup[i - 1]), position(startup[i])) << startup[i - 1] << " before " << startup[i];
    // The upgrade completion hops to the main queue after the integrity check.
    EXPECT_LT(position(108), position(96));

    // The main screen is up: current-book notices are acted on again.
    EXPECT_FALSE(harness.delegate->ownedSceneManager()->minifiedFlowController()->shouldIgnoreCurrentBookNotifications());
    EXPECT_LT(position(66), position(67));

    // Everything the launch owns exists.
    auto library = harness.delegate->library();
    ASSERT_TRUE(library);
    EXPECT_EQ(RDLibrary::defaultLibrary(), library);
    EXPECT_TRUE(harness.delegate->serviceCenter());
    EXPECT_TRUE(harness.delegate->storeController());
    EXPECT_TRUE(harness.delegate->engagementManager());
    EXPECT_EQ(harness.delegate->preLaunchQueue(), nullptr);
    EXPECT_EQ(harness.delegate->librarySetupQueue(), nullptr);

    // Reader plug-ins, in registration order, each with the one annotation
    // store of the process.
    ASSERT_EVENTUALLY(PLPluginRegistry::sharedInstance()->plugins().size() == 4);
    auto annotations = harness.delegate->sharedAnnotationProvider();
    ASSERT_TRUE(annotations);
    EXPECT_EQ(annotations, PLAnnotationProvider::sharedInstance());
    std::vector<std::string> names;
    for (auto const& plugin : PLPluginRegistry::sharedInstance()->plugins()) {
        names.push_back(plugin->className());
        EXPECT_EQ(pluginAnnotationProvider(plugin), annotations) << plugin->className();
    }
    EXPECT_EQ(names, (std::vector<std::string> { "PLPDFPlugin", "REEpubPlugin", "PLEPubPictureBookPlugin", "RDAudiobookPlugin" }));

    // Defaults of the launch are registered and migrated.
    auto defaults = OsUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->integerForKey("RDIncludeBookStoreResultsInSearch"), 1);
    EXPECT_FALSE(defaults->boolForKey("RDReadingGoalsIncludePDFsUserDefaultsKey"));
    EXPECT_TRUE(OsUserDefaults::create("group.com.kestrane.Folira")->boolForKey("RDReadingGoalsUserDefaultsKey"));

    // After the extended launch the library is reloaded once, and the launch
    // no longer keeps the process running in the background.
    EXPECT_TRUE(harness.satisfied(RDAppLaunchConditionDataSourceFetchDidInitiate));
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLibraryDidFinishReloading));
    EXPECT_EQ(OsLogStore::find("Running Post-Library Reload launch jobs", "RDAppDelegate").size(), 1u);
    EXPECT_FALSE(HXBackgroundTaskAssertion::sharedInstance()->holdsAssertionForIdentifier("kAppLaunchBackgroundTaskIdentifier"));
}

TEST(RDAppLaunch, DefaultsMigrations)
{
    using namespace RDAppLaunchTestsDetail;
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setBool(false, "RDReadingGoalsUserDefaultsKey");
    defaults->setBool(true, "RDExcludeBookStoreResultsInSearch");
    LaunchHarness harness;
    harness.start();
    auto group = OsUserDefaults::create("group.com.kestrane.Folira");
    EXPECT_FALSE(group->boolForKey("RDReadingGoalsUserDefaultsKey"));
    EXPECT_TRUE(defaults->objectForKey("RDReadingGoalsUserDefaultsKey").isNull());
    EXPECT_EQ(defaults->integerForKey("RDIncludeBookStoreResultsInSearch"), 0);
    EXPECT_TRUE(defaults->objectForKey("RDExcludeBookStoreResultsInSearch").isNull());
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLaunched));
}

TEST(RDAppLaunch, WelcomeItemThatShowsHoldsTheLaunchUntilDismissed)
{
    using namespace RDAppLaunchTestsDetail;
    auto item = std::make_shared<ShowingWelcomeItem>();
    LaunchHarness harness;
    harness.start([&](RDAppDelegate& delegate) {
        delegate.ownedSceneManager()->setWelcomeItemsProviderForTesting([item] {
            return std::vector<std::shared_ptr<MWUIWelcomeScreenItem>> { item };
        });
    });
    // Everything else of the launch finishes while the welcome screen is up.
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionScriptoraInitialized));
    ASSERT_EVENTUALLY(harness.delegate->startupQueue() == nullptr);
    ASSERT_EVENTUALLY(OsUITestHooks::findView("TestWelcomeDone") != nullptr);
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_FALSE(harness.satisfied(RDAppLaunchConditionLaunching));
    EXPECT_FALSE(harness.satisfied(RDAppLaunchConditionLaunched));
    // Current-book notices wait for the main screen.
    auto minified = harness.delegate->ownedSceneManager()->minifiedFlowController();
    ASSERT_TRUE(minified);
    EXPECT_TRUE(minified->shouldIgnoreCurrentBookNotifications());

    ASSERT_TRUE(OsUITestHooks::tap("TestWelcomeDone"));
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLaunched));
    EXPECT_TRUE(item->dismissed);
    EXPECT_FALSE(minified->shouldIgnoreCurrentBookNotifications());
    auto steps = launchSteps();
    auto welcomeRan = std::find(steps.begin(), steps.end(), 66);
    EXPECT_NE(welcomeRan, steps.end());
    EXPECT_NE(std::find(welcomeRan, steps.end(), 67), steps.end());
    // The one window is the primary one, active, and shows no book of its own.
    EXPECT_FALSE(minified->applicationIsInactive());
    EXPECT_FALSE(minified->assetIsPresentedOnAuxiliaryCanvas("any-book"));
    ASSERT_EVENTUALLY(OsUITestHooks::findView("TestWelcomeDone") == nullptr);
    EXPECT_TRUE(OsUITestHooks::findView("RDLibraryMainView"));
}

TEST(RDAppLaunch, RefusesToRunBeforeFirstUnlock)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            OsDevice::setHasBeenUnlockedSinceBootForTesting(false);
            RDAppDelegate::create();
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "Tried to launch before device has been unlocked");
}

TEST(RDLibraryBuild, DataSourcesRanksAndOrder)
{
    struct Row { bool performanceEnabled; size_t count; };
    for (auto const& row : { Row { false, 18 }, Row { true, 19 } }) {
        SCOPED_TRACE(row.performanceEnabled);
        OsUserDefaults::standardUserDefaults()->setBool(row.performanceEnabled, "RDEnablePerformanceDataSource");
        auto built = RDLibraryBuild::run();
        ASSERT_EQ(built.libraryDataSources.size(), row.count);
        std::vector<int64_t> ranks;
        for (auto const& source : built.libraryDataSources)
            ranks.push_back(source->rank());
        std::vector<int64_t> expected { 380, 405, 220, 280, 230, 400, 385, 395, 270, 260, 250, 386, 240, 205, 200, 390, 392, 790 };
        if (row.performanceEnabled)
            expected.push_back(398);
        EXPECT_EQ(ranks, expected);
        EXPECT_EQ(built.performanceDataSource->rank(), 398) << "ranked even when not handed to the library";
        EXPECT_EQ(built.library->dataSources().size(), row.count);
        EXPECT_EQ(built.untetheredPlistDataSource->identifier(), "com.kestrane.folira.plist.untethered");
    }
}

// The launch's cover cache asks the data source named in a book's cover
// address, and draws a generic cover from the library's record of a book
// that nobody has a cover for.
TEST(RDLibraryBuild, CoverCacheFetchesThroughTheLibrary)
{
    using namespace RDAppLaunchTestsDetail;
    auto source = LaunchCoverSource::create();
    RDLibraryAsset covered, plain;
    covered.assetID = "COVERED";
    plain.assetID = "PLAIN";
    plain.title = "A Plain Book";
    plain.author = "Someone";
    for (auto* asset : { &covered, &plain }) {
        asset->state = 1;
        asset->contentType = 1;
    }
    source->hold({ covered, plain });
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return library->isLoaded(); }));
    RDLibraryBuild::setUpCoverCache(library);
    auto cache = HXCacheManager::defaultCacheManager();
    cache->addURLs({ { "COVERED", RDCoverCacheURLSchemeHandler::urlStringForAssetID("COVERED", source->identifier()) } }, 3, 206, std::nullopt);

    LaunchCoverResult fetched, generic, unknown;
    auto request = BICDescribedImage::describedImageWithIdentifier("COVERED", { 0, 0 }, 0);
    cache->fetchCGImageFor(request, request, 5, true, fetched.completion());
    auto plainRequest = BICDescribedImage::describedImageWithIdentifier("PLAIN", { 100, 150 }, 0);
    cache->fetchCGImageFor(plainRequest, plainRequest, 5, true, generic.completion());
    auto unknownRequest = BICDescribedImage::describedImageWithIdentifier("NOBODY", { 100, 150 }, 0);
    cache->fetchCGImageFor(unknownRequest, unknownRequest, 5, true, unknown.completion());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return fetched.count() == 1 && generic.count() == 1 && unknown.count() == 1; }));

    ASSERT_TRUE(fetched.last && fetched.last->image);
    EXPECT_FALSE(fetched.last->isGeneric);
    EXPECT_EQ(fetched.last->image->pixelWidth(), 30);
    {
        std::lock_guard guard(source->lock);
        EXPECT_EQ(source->asked, (std::vector<std::string> { "COVERED" }));
    }
    ASSERT_TRUE(generic.last && generic.last->image);
    EXPECT_TRUE(generic.last->isGeneric);
    EXPECT_FALSE(unknown.last && unknown.last->image) << "no record, no generic cover";
}
