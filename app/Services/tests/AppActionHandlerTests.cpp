#include "../../Launch/tests/RDAppLaunchHarness.h"

#include "AchievementsNotificationController.h"
#include "AppGlobalActionHandler.h"
#include "AppInternalActionHandler.h"
#include "FakePlayerViewController.h"
#include "RDAppSceneManager.h"
#include "RDBookFlowController.h"
#include "RDDebugViewController.h"
#include "RDRootBarCoordinator.h"
#include "RDRootViewController.h"
#include "RDSceneController.h"

#include "AccountController.h"
#include "GZAccountsProvider.h"
#include "GZBag.h"
#include "HXAppKitBundleLoader.h"
#include "KMSAccountStore.h"
#include "LYUUserDefaults.h"
#include "MWUINavigationController.h"

#include "OsAccountStore.h"
#include "OsApplication.h"
#include "OsLog.h"
#include "OsMenu.h"
#include "OsNotificationCenter.h"
#include "OsPrivacyPresenter.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

namespace AppActionHandlerTestsDetail {
struct FakeQuarnelBundle : HXQuarnelBundleClass {
    int shortcutsShown { 0 };
    bool tabbing { true };
    std::string prompt;
    std::vector<std::string> types;
    bool files { false }, directories { false }, multiple { false };
    OpenPanelCompletion pending;
    void showOpenPanelInWindow(std::shared_ptr<OsWindow> const&, std::string const&, std::string const& prompt,
        std::vector<std::string> const& types, bool files, bool directories, bool multiple, OpenPanelCompletion completion) override
    {
        this->prompt = prompt;
        this->types = types;
        this->files = files;
        this->directories = directories;
        this->multiple = multiple;
        pending = std::move(completion);
    }
    void openKeyboardShortcuts() override { ++shortcutsShown; }
    void setAllowsAutomaticWindowTabbing(bool value) override { tabbing = value; }
};

struct OpenRecorder : RDAppGlobalActionHandlerDelegate {
    std::vector<std::string> opened;
    void appGlobalActionHandlerOpen(AppGlobalActionHandler&, OsURL const& url) override { opened.push_back(url.absoluteString()); }
};

struct Launched {
    RDAppLaunchHarness harness;
    std::shared_ptr<RDAppSceneManager> manager;
    std::shared_ptr<RDSceneController> primary;
    std::shared_ptr<RDRootBarCoordinator> rootBar;

    void start()
    {
        harness.start();
        ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLaunched));
        manager = harness.delegate->ownedSceneManager();
        ASSERT_EVENTUALLY(manager->scaLibraryManager());
        primary = manager->primarySceneController();
        rootBar = primary->rootBarCoordinator();
        ASSERT_TRUE(rootBar);
    }
    std::vector<std::string> requestedBooks() const
    {
        auto books = std::dynamic_pointer_cast<RDBookFlowController>(manager->bookPresenter());
        return books ? books->requestedAssetIDs() : std::vector<std::string> {};
    }
};

std::shared_ptr<OsCommand> command(std::string const& action, OsValue propertyList = {})
{
    return OsCommand::create("", "", action, std::move(propertyList));
}

bool logged(std::string const& text)
{
    return !OsLogStore::find(text).empty();
}
}

using namespace AppActionHandlerTestsDetail;

// Which commands the global handler takes: import only where the
// desktop-class bundle exists, every other command always, nothing else.
TEST(AppGlobalActionHandler, CanPerformActions)
{
    struct Row {
        char const* action;
        bool withoutBundle;
        bool withBundle;
    };
    Row const rows[] = {
        { "folira_openRecent:", true, true },
        { "folira_import:", false, true },
        { "folira_provideFeedback:", true, true },
        { "folira_aboutKeyboardShortcuts:", true, true },
        { "folira_aboutPrivacy:", true, true },
        { "folira_aboutTermsAndConditions:", true, true },
        { "folira_aboutServicesAndSupport:", true, true },
        { "folira_internal_presentDebugMenu:", false, false },
        { "copy:", false, false },
    };
    auto plain = AppGlobalActionHandler::initWithSceneManager(nullptr);
    HXAppKitBundleLoader::setQuarnelBundleClass(std::make_shared<FakeQuarnelBundle>());
    auto withBundle = AppGlobalActionHandler::initWithSceneManager(nullptr);
    HXAppKitBundleLoader::setQuarnelBundleClass(nullptr);
    for (auto const& row : rows) {
        SCOPED_TRACE(row.action);
        EXPECT_EQ(plain->canPerformAction(row.action, nullptr), row.withoutBundle);
        EXPECT_EQ(withBundle->canPerformAction(row.action, nullptr), row.withBundle);
    }
}

// Each command's effect, and the log line of each failure.
TEST(AppGlobalActionHandler, Commands)
{
    Launched app;
    app.start();
    auto handler = AppGlobalActionHandler::initWithSceneManager(app.manager);
    auto recorder = std::make_shared<OpenRecorder>();

    // Open recent: the command's string names the book; anything else opens nothing.
    handler->folira_openRecent(command("folira_openRecent:", 42));
    handler->folira_openRecent(command("folira_openRecent:"));
    handler->folira_openRecent(nullptr);
    EXPECT_EQ(OsLogStore::find("Unable to open recent book because the assetID could not be found").size(), 3u);
    handler->folira_openRecent(command("folira_openRecent:", "BOOK-1"));
    EXPECT_EVENTUALLY(app.requestedBooks() == std::vector<std::string> { "BOOK-1" });

    // Feedback goes to the delegate, and only there.
    handler->folira_provideFeedback(nullptr);
    EXPECT_TRUE(logged(std::string("Unable to open feedback URL ") + AppGlobalActionHandler::feedbackURLString + " without a delegate"));
    handler->setDelegate(recorder);
    handler->folira_provideFeedback(nullptr);
    EXPECT_EQ(recorder->opened, std::vector<std::string> { AppGlobalActionHandler::feedbackURLString });

    // Without the desktop bundle: import and keyboard shortcuts only log.
    handler->folira_import(nullptr);
    EXPECT_TRUE(logged("Cannot 'Import' without an QuarnelBundle"));
    handler->folira_aboutKeyboardShortcuts(nullptr);
    EXPECT_TRUE(logged("Unable to present keyboard shortcuts; HXAppKitBundle could not be loaded"));

    // Privacy: two disclosures, so the unified screen, on the primary window.
    handler->folira_aboutPrivacy(nullptr);
    auto presented = [&] { return app.primary->rootViewController()->presentedViewController(); };
    ASSERT_EVENTUALLY(std::dynamic_pointer_cast<OsPrivacySplashController>(presented()));
    auto splash = std::dynamic_pointer_cast<OsPrivacySplashController>(presented());
    EXPECT_EQ(splash->identifiers().size(), 2u);
    EXPECT_TRUE(splash->underlineLinks());

    auto terms = AccountController::shared()->termsAndConditionsOpenCount();
    handler->folira_aboutTermsAndConditions(nullptr);
    EXPECT_EQ(AccountController::shared()->termsAndConditionsOpenCount(), terms + 1);
}

// Import with the desktop bundle: the open panel takes files, folders and
// several at once; choosing switches the root bar to the library, cancelling
// changes nothing.
TEST(AppGlobalActionHandler, ImportThroughOpenPanel)
{
    Launched app;
    app.start();
    auto bundle = std::make_shared<FakeQuarnelBundle>();
    HXAppKitBundleLoader::setQuarnelBundleClass(bundle);
    auto handler = AppGlobalActionHandler::initWithSceneManager(app.manager);
    HXAppKitBundleLoader::setQuarnelBundleClass(nullptr);

    app.rootBar->selectWithIdentifier("store", true);
    handler->folira_import(nullptr);
    ASSERT_EVENTUALLY(bundle->pending);
    EXPECT_EQ(bundle->prompt, "Import");
    EXPECT_FALSE(bundle->types.empty());
    EXPECT_TRUE(bundle->files && bundle->directories && bundle->multiple);
    std::exchange(bundle->pending, nullptr)(false, {});
    EXPECT_EQ(app.rootBar->selectedIdentifier(), "store");

    handler->folira_import(nullptr);
    ASSERT_EVENTUALLY(bundle->pending);
    std::exchange(bundle->pending, nullptr)(true, {});
    EXPECT_EQ(app.rootBar->selectedIdentifier(), "library");
    EXPECT_FALSE(app.rootBar->lastSelectionWasUserAction());

    handler->folira_aboutKeyboardShortcuts(nullptr);
    EXPECT_EQ(bundle->shortcutsShown, 0) << "the bundle is read afresh for the shortcuts";
}

// Service and support: the bag's address when it answers within a second,
// the fixed support page when it does not.
TEST(AppGlobalActionHandler, ServiceAndSupportFallsBackWhenTheBagIsSilent)
{
    OsVirtualClockScope clock;
    auto handler = AppGlobalActionHandler::initWithSceneManager(nullptr);
    auto couldNotOpen = std::string("OsApplication could not open ");

    handler->folira_aboutServicesAndSupport(nullptr);
    clock.advance(0.5);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_FALSE(logged(couldNotOpen + AppGlobalActionHandler::fallbackSupportURLString));
    clock.advance(0.6);
    EXPECT_EVENTUALLY(logged("Unable to retrieve booksServiceAndSupportURL from KMSBag"));
    EXPECT_EVENTUALLY(logged(couldNotOpen + AppGlobalActionHandler::fallbackSupportURLString));

    OsLogStore::clear();
    GZBag::defaultBag()->setLoadedValues({ { AppGlobalActionHandler::serviceAndSupportBagKey, "https://example.org/support" } });
    handler->folira_aboutServicesAndSupport(nullptr);
    EXPECT_EVENTUALLY(logged(couldNotOpen + "https://example.org/support"));
    EXPECT_FALSE(logged("Unable to retrieve booksServiceAndSupportURL"));
}

// The internal commands: what each changes, and the state its menu entry shows.
TEST(AppInternalActionHandler, CommandsAndTheirStates)
{
    Launched app;
    app.start();
    auto handler = AppInternalActionHandler::initWithApplication(app.harness.application, app.manager);
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto stateOf = [&](std::shared_ptr<OsCommand> const& command) {
        handler->validateCommand(*command);
        return command->state() == OsMenuElementState::On;
    };

    struct Toggle {
        char const* action;
        std::function<bool()> isOn;
    };
    Toggle const toggles[] = {
        { "folira_internal_toggleFakePlayer:", [&] { return bool(app.rootBar->miniPlayerViewController()); } },
        { "folira_internal_toggleRecordingLiveResizeStats:", [&] { return defaults->boolForKey(LYUUserDefaultRecordLiveResizeStats); } },
        { "folira_internal_disableStoreInternalDebugMessageUI:", [&] { return defaults->boolForKey("RDDisableStoreInternalDebugMessageUI"); } },
    };
    for (auto const& toggle : toggles) {
        SCOPED_TRACE(toggle.action);
        auto entry = command(toggle.action);
        EXPECT_FALSE(toggle.isOn());
        EXPECT_FALSE(stateOf(entry));
        EXPECT_TRUE(handler->tryToPerformAction(toggle.action, entry));
        EXPECT_TRUE(toggle.isOn());
        EXPECT_TRUE(stateOf(entry));
        handler->tryToPerformAction(toggle.action, entry);
        EXPECT_FALSE(toggle.isOn());
    }
    handler->folira_internal_toggleFakePlayer(nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<FakePlayerViewController>(app.rootBar->miniPlayerViewController()));

    // Root-bar selection and the state each selection command shows.
    auto collection = command("folira_internal_selectSidebarCollection:", "C1");
    auto item = command("folira_internal_selectSidebarItem:", "readingNow");
    auto search = command("folira_internal_selectSidebarSearch:");
    handler->tryToPerformAction("folira_internal_selectSidebarCollection:", collection);
    EXPECT_EQ(app.rootBar->selectedIdentifier(), "custom:C1");
    EXPECT_TRUE(app.rootBar->lastSelectionWasUserAction());
    EXPECT_TRUE(stateOf(collection));
    EXPECT_FALSE(stateOf(item));
    EXPECT_FALSE(stateOf(command("folira_internal_selectSidebarCollection:", "C2")));
    handler->tryToPerformAction("folira_internal_selectSidebarItem:", item);
    EXPECT_EQ(app.rootBar->selectedIdentifier(), "readingNow");
    EXPECT_TRUE(stateOf(item));
    EXPECT_FALSE(stateOf(collection));
    handler->tryToPerformAction("folira_internal_selectSidebarSearch:", search);
    EXPECT_TRUE(stateOf(search));
    handler->folira_internal_selectSidebarItem(command("folira_internal_selectSidebarItem:", 7));
    EXPECT_TRUE(logged("Could not trigger `folira_internal_selectSidebarItem`"));
    EXPECT_EQ(app.rootBar->selectedIdentifier(), "search");

    // Achievements are posted with their kind.
    std::vector<std::string> posted;
    auto observer = OsNotificationCenter::defaultCenter()->addObserverForName(AchievementsNotificationControllerDidNotifyNotification, nullptr,
        nullptr, [&](OsNotification const& notification) {
            auto type = notification.userInfo.find("goalType");
            posted.push_back(type ? type->stringValue() : "");
        });
    handler->folira_internal_triggerFakeDailyReadingGoalAchievementNotification(nullptr);
    handler->folira_internal_triggerFakeYearlyBooksGoalAchievementNotification(nullptr);
    handler->folira_internal_triggerFakeLongestStreakNotification(nullptr);
    OsNotificationCenter::defaultCenter()->removeObserver(observer);
    EXPECT_EQ(posted, (std::vector<std::string> { "dailyReadingGoal", "yearlyBooksGoal", "longestStreak" }));

    // Memory warning, with the application as object.
    std::shared_ptr<OsObject> warned;
    auto memory = OsNotificationCenter::defaultCenter()->addObserverForName(OsApplicationDidReceiveMemoryWarningNotification, nullptr,
        nullptr, [&](OsNotification const& notification) { warned = notification.object; });
    handler->folira_internal_simulateMemoryWarning(nullptr);
    OsNotificationCenter::defaultCenter()->removeObserver(memory);
    EXPECT_EQ(warned, app.harness.application);

    // The debug screen, grouped, inside the store's navigation controller.
    handler->folira_internal_presentDebugMenu(nullptr);
    auto presented = [&] { return app.primary->rootViewController()->presentedViewController(); };
    ASSERT_EVENTUALLY(std::dynamic_pointer_cast<MWUINavigationController>(presented()));
    auto navigation = std::dynamic_pointer_cast<MWUINavigationController>(presented());
    auto debug = std::dynamic_pointer_cast<RDDebugViewController>(navigation->topViewController());
    ASSERT_TRUE(debug);
    EXPECT_EQ(debug->style(), 1);
}

// Without a primary root bar the player and selection commands do nothing;
// entries that name an item show off, the one that names none shows on.
TEST(AppInternalActionHandler, WithoutRootBar)
{
    auto handler = AppInternalActionHandler::initWithApplication(OsApplication::sharedApplication(), nullptr);
    handler->folira_internal_toggleFakePlayer(nullptr);
    handler->folira_internal_selectSidebarSearch(nullptr);
    struct Row {
        char const* action;
        OsValue propertyList;
        bool on;
    };
    Row const rows[] = {
        { "folira_internal_selectSidebarItem:", "library", false },
        { "folira_internal_selectSidebarItem:", {}, true },
        { "folira_internal_selectSidebarSearch:", {}, false },
        { "folira_internal_selectSidebarCollection:", "C1", false },
        { "folira_internal_toggleFakePlayer:", {}, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.action) + " " + row.propertyList.debugDescription());
        auto entry = command(row.action, row.propertyList);
        entry->setState(OsMenuElementState::Mixed);
        handler->validateCommand(*entry);
        EXPECT_EQ(entry->state(), row.on ? OsMenuElementState::On : OsMenuElementState::Off);
    }
}

// The legacy-account command: disabled for the active account, checked once
// the account carries the product's media type, and changing the account
// only the first time.
TEST(AppInternalActionHandler, LegacyAccount)
{
    auto store = gzq_sharedAccountStore();
    auto active = OsAccount::create("A1", "reader@example.org");
    auto other = OsAccount::create("A2", "other@example.org");
    active->setActiveForMediaType(true, KMSAccountMediaTypeProduction);
    other->setAccountPropertyForKey(OsValue(OsArray { OsValue("com.kestrane.media.music") }), "activeMediaTypes");
    store->saveAccount(active, nullptr);
    store->saveAccount(other, nullptr);
    auto handler = AppInternalActionHandler::initWithApplication(OsApplication::sharedApplication(), nullptr);
    auto validated = [&](OsValue name) {
        auto entry = command("folira_internal_setLegacyAccount:", std::move(name));
        handler->validateCommand(*entry);
        return entry;
    };
    EXPECT_TRUE(validated("reader@example.org")->isDisabled());
    auto forOther = validated("other@example.org");
    EXPECT_FALSE(forOther->isDisabled());
    EXPECT_EQ(forOther->state(), OsMenuElementState::Off);

    handler->folira_internal_setLegacyAccount(command("folira_internal_setLegacyAccount:", "nobody@example.org"));
    EXPECT_TRUE(logged("Could not trigger command"));

    handler->folira_internal_setLegacyAccount(command("folira_internal_setLegacyAccount:", "other@example.org"));
    EXPECT_EVENTUALLY(logged("Success saving legacy books account"));
    auto saved = kms_TunoraAccountWithUsername(*store, "other@example.org");
    ASSERT_TRUE(saved);
    auto types = saved->accountPropertyForKey("activeMediaTypes");
    ASSERT_TRUE(types.isArray());
    EXPECT_EQ(types.ifArray()->size(), 2u);
    EXPECT_EQ(validated("other@example.org")->state(), OsMenuElementState::On);

    handler->folira_internal_setLegacyAccount(command("folira_internal_setLegacyAccount:", "other@example.org"));
    EXPECT_TRUE(logged("MENU: Legacy account already has the right media types"));
    EXPECT_EQ(kms_TunoraAccountWithUsername(*store, "other@example.org")->accountPropertyForKey("activeMediaTypes").ifArray()->size(), 2u);
}
