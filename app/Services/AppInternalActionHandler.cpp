#include "AppInternalActionHandler.h"

#include "AchievementsNotificationController.h"
#include "FakePlayerViewController.h"
#include "RDAppSceneManager.h"
#include "RDDebugViewController.h"
#include "RDRootBarCoordinator.h"
#include "RDSceneController.h"

#include "GZAccountsProvider.h"
#include "KMSAccountStore.h"
#include "LYUUserDefaults.h"
#include "MWUINavigationController.h"

#include "OsAccountStore.h"
#include "OsApplication.h"
#include "OsApplicationDelegate.h"
#include "OsLog.h"
#include "OsMenu.h"
#include "OsNotificationCenter.h"
#include "OsUserDefaults.h"

#include <algorithm>

namespace AppInternalActionHandlerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "AppInternalActionHandler");
    return log;
}

OsLog const& switchAccountLog()
{
    static OsLog const log("com.kestrane.Folira", "SwitchAccount:InternalMenu");
    return log;
}

std::optional<std::string> commandString(std::shared_ptr<OsObject> const& sender)
{
    auto command = std::dynamic_pointer_cast<OsCommand>(sender);
    if (!command || !command->propertyList().isString())
        return std::nullopt;
    return command->propertyList().stringValue();
}

std::optional<std::string> commandString(OsCommand const& command)
{
    if (!command.propertyList().isString())
        return std::nullopt;
    return command.propertyList().stringValue();
}

std::string describe(std::shared_ptr<OsObject> const& sender)
{
    if (!sender)
        return "(null)";
    auto command = std::dynamic_pointer_cast<OsCommand>(sender);
    if (!command)
        return "<" + sender->className() + ">";
    return "<" + sender->className() + " action=" + command->action() + " propertyList=" + command->propertyList().debugDescription() + ">";
}

std::vector<std::string> activeMediaTypes(OsAccount const& account)
{
    std::vector<std::string> types;
    auto value = account.accountPropertyForKey("activeMediaTypes");
    if (auto array = value.ifArray()) {
        for (auto const& item : *array) {
            if (item.isString())
                types.push_back(item.stringValue());
        }
    }
    return types;
}

bool hasLegacyMediaType(OsAccount const& account)
{
    auto types = activeMediaTypes(account);
    return std::find(types.begin(), types.end(), AppInternalActionHandler::legacyAccountMediaType) != types.end();
}
}

std::shared_ptr<AppInternalActionHandler> AppInternalActionHandler::initWithApplication(std::shared_ptr<OsApplication> application,
    std::shared_ptr<RDAppSceneManager> sceneManager)
{
    auto handler = std::shared_ptr<AppInternalActionHandler>(new AppInternalActionHandler);
    handler->m_application = std::move(application);
    handler->m_sceneManager = std::move(sceneManager);
    handler->m_userDefaults = OsUserDefaults::standardUserDefaults();
    handler->m_accountStore = gzq_sharedAccountStore();
    handler->registerCommands();
    return handler;
}

void AppInternalActionHandler::registerCommands()
{
    using Command = void (AppInternalActionHandler::*)(std::shared_ptr<OsObject> const&);
    std::pair<char const*, Command> const commands[] = {
        { "folira_internal_presentDebugMenu:", &AppInternalActionHandler::folira_internal_presentDebugMenu },
        { "folira_internal_simulateMemoryWarning:", &AppInternalActionHandler::folira_internal_simulateMemoryWarning },
        { "folira_internal_openRedeemURL:", &AppInternalActionHandler::folira_internal_openRedeemURL },
        { "folira_internal_toggleFakePlayer:", &AppInternalActionHandler::folira_internal_toggleFakePlayer },
        { "folira_internal_toggleRecordingLiveResizeStats:", &AppInternalActionHandler::folira_internal_toggleRecordingLiveResizeStats },
        { "folira_internal_disableStoreInternalDebugMessageUI:", &AppInternalActionHandler::folira_internal_disableStoreInternalDebugMessageUI },
        { "folira_internal_triggerFakeDailyReadingGoalAchievementNotification:",
            &AppInternalActionHandler::folira_internal_triggerFakeDailyReadingGoalAchievementNotification },
        { "folira_internal_triggerFakeYearlyBooksGoalAchievementNotification:",
            &AppInternalActionHandler::folira_internal_triggerFakeYearlyBooksGoalAchievementNotification },
        { "folira_internal_triggerFakeLongestStreakNotification:", &AppInternalActionHandler::folira_internal_triggerFakeLongestStreakNotification },
        { "folira_internal_selectSidebarItem:", &AppInternalActionHandler::folira_internal_selectSidebarItem },
        { "folira_internal_selectSidebarSearch:", &AppInternalActionHandler::folira_internal_selectSidebarSearch },
        { "folira_internal_selectSidebarCollection:", &AppInternalActionHandler::folira_internal_selectSidebarCollection },
        { "folira_internal_setLegacyAccount:", &AppInternalActionHandler::folira_internal_setLegacyAccount },
    };
    for (auto const& [selector, command] : commands) {
        registerAction(selector, [weak = weakAs<AppInternalActionHandler>(), command = command](std::shared_ptr<OsObject> const& sender) {
            if (auto self = weak.lock())
                ((*self).*command)(sender);
        });
    }
}

std::shared_ptr<RDRootBarCoordinator> AppInternalActionHandler::primaryRootBar() const
{
    auto primary = m_sceneManager ? m_sceneManager->primarySceneController() : nullptr;
    return primary ? primary->rootBarCoordinator() : nullptr;
}

std::shared_ptr<OsAccount> AppInternalActionHandler::storeAccountWithUsername(std::string const& username) const
{
    return m_accountStore ? kms_TunoraAccountWithUsername(*m_accountStore, username) : nullptr;
}

void AppInternalActionHandler::validateCommand(OsCommand& command)
{
    using namespace AppInternalActionHandlerDetail;
    OsResponder::validateCommand(command);
    auto const& action = command.action();
    auto on = [&](bool value) { command.setState(value ? OsMenuElementState::On : OsMenuElementState::Off); };
    auto selected = [&]() -> std::optional<std::string> {
        auto rootBar = primaryRootBar();
        return rootBar ? std::optional(rootBar->selectedIdentifier()) : std::nullopt;
    };
    if (action == "folira_internal_toggleFakePlayer:") {
        auto rootBar = primaryRootBar();
        on(rootBar && rootBar->miniPlayerViewController());
    } else if (action == "folira_internal_toggleRecordingLiveResizeStats:") {
        on(m_userDefaults->boolForKey(LYUUserDefaultRecordLiveResizeStats));
    } else if (action == "folira_internal_disableStoreInternalDebugMessageUI:") {
        on(m_userDefaults->boolForKey("RDDisableStoreInternalDebugMessageUI"));
    } else if (action == "folira_internal_selectSidebarItem:") {
        // On when the selected item is the command's, or when neither exists.
        on(selected() == commandString(command));
    } else if (action == "folira_internal_selectSidebarSearch:") {
        on(selected() == std::optional<std::string>("search"));
    } else if (action == "folira_internal_selectSidebarCollection:") {
        auto identifier = commandString(command);
        auto current = selected();
        on(identifier && current && *current == "custom:" + *identifier);
    } else if (action == "folira_internal_setLegacyAccount:") {
        auto username = commandString(command);
        auto provider = GZAccountsProvider::sharedProvider();
        auto active = provider ? provider->activeStoreAccount() : nullptr;
        bool disabled;
        if (active && !active->username().empty())
            disabled = username && *username == active->username();
        else
            disabled = !username;
        auto attributes = command.attributes();
        command.setAttributes(disabled ? attributes | OsMenuElementAttributeDisabled : attributes & ~OsMenuElementAttributeDisabled);
        auto account = username ? storeAccountWithUsername(*username) : nullptr;
        on(account && hasLegacyMediaType(*account));
    }
}

void AppInternalActionHandler::folira_internal_presentDebugMenu(std::shared_ptr<OsObject> const&)
{
    auto controller = m_sceneManager ? m_sceneManager->currentSceneController() : nullptr;
    if (!controller)
        return;
    auto navigation = MWUINavigationController::initWithRootViewController(RDDebugViewController::initWithStyle(1));
    controller->presentViewController(navigation, true, nullptr);
}

void AppInternalActionHandler::folira_internal_simulateMemoryWarning(std::shared_ptr<OsObject> const&)
{
    OsNotificationCenter::defaultCenter()->postNotificationName(OsApplicationDidReceiveMemoryWarningNotification, m_application);
}

void AppInternalActionHandler::folira_internal_openRedeemURL(std::shared_ptr<OsObject> const&)
{
    auto delegate = m_application ? m_application->delegate() : nullptr;
    if (!delegate)
        return;
    // Only a delegate that takes URLs is asked; one that answers nothing
    // does not implement the entry point.
    (void)delegate->applicationOpenURLOptions(*m_application, *OsURL::parse(storeRedeemURLString), {});
}

void AppInternalActionHandler::folira_internal_toggleFakePlayer(std::shared_ptr<OsObject> const&)
{
    auto rootBar = primaryRootBar();
    if (!rootBar)
        return;
    if (rootBar->miniPlayerViewController())
        rootBar->undockMiniPlayer();
    else
        rootBar->dockMiniPlayer(FakePlayerViewController::init());
}

void AppInternalActionHandler::toggleDefaultsFlag(char const* key)
{
    m_userDefaults->setBool(!m_userDefaults->boolForKey(key), key);
}

void AppInternalActionHandler::folira_internal_toggleRecordingLiveResizeStats(std::shared_ptr<OsObject> const&)
{
    toggleDefaultsFlag(LYUUserDefaultRecordLiveResizeStats);
}

void AppInternalActionHandler::folira_internal_disableStoreInternalDebugMessageUI(std::shared_ptr<OsObject> const&)
{
    toggleDefaultsFlag("RDDisableStoreInternalDebugMessageUI");
}

void AppInternalActionHandler::folira_internal_triggerFakeDailyReadingGoalAchievementNotification(std::shared_ptr<OsObject> const&)
{
    AchievementsNotificationController::notify(HXDailyReadingGoalAchievement {}, 0);
}

void AppInternalActionHandler::folira_internal_triggerFakeYearlyBooksGoalAchievementNotification(std::shared_ptr<OsObject> const&)
{
    AchievementsNotificationController::notify(HXYearlyBooksGoalAchievement {}, 0);
}

void AppInternalActionHandler::folira_internal_triggerFakeLongestStreakNotification(std::shared_ptr<OsObject> const&)
{
    AchievementsNotificationController::notify(HXLongestStreakAchievement { 88, ReadingHistoryModel::dayKeyForNow() }, 0);
}

void AppInternalActionHandler::selectRootBarItem(std::shared_ptr<OsObject> const& sender, char const* command, std::string const& prefix)
{
    using namespace AppInternalActionHandlerDetail;
    auto identifier = commandString(sender);
    if (!identifier) {
        log().error("Could not trigger `{}`: {}", OsPublic(std::string(command)), OsPublic(describe(sender)));
        return;
    }
    if (auto rootBar = primaryRootBar())
        rootBar->selectWithIdentifier(prefix + *identifier, true);
}

void AppInternalActionHandler::folira_internal_selectSidebarItem(std::shared_ptr<OsObject> const& sender)
{
    selectRootBarItem(sender, "folira_internal_selectSidebarItem", "");
}

void AppInternalActionHandler::folira_internal_selectSidebarSearch(std::shared_ptr<OsObject> const&)
{
    if (auto rootBar = primaryRootBar())
        rootBar->selectWithIdentifier("search", true);
}

void AppInternalActionHandler::folira_internal_selectSidebarCollection(std::shared_ptr<OsObject> const& sender)
{
    selectRootBarItem(sender, "folira_internal_selectSidebarCollection", "custom:");
}

void AppInternalActionHandler::folira_internal_setLegacyAccount(std::shared_ptr<OsObject> const& sender)
{
    using namespace AppInternalActionHandlerDetail;
    auto username = commandString(sender);
    auto account = username ? storeAccountWithUsername(*username) : nullptr;
    if (!account) {
        switchAccountLog().notice("Could not trigger command: {}", OsPublic(describe(sender)));
        return;
    }
    switchAccountLog().notice("Account to turn into legacy: {}", OsPrivate(account->username()));
    auto types = activeMediaTypes(*account);
    if (std::find(types.begin(), types.end(), legacyAccountMediaType) != types.end()) {
        switchAccountLog().notice("MENU: Legacy account already has the right media types");
        return;
    }
    OsArray stored;
    for (auto const& type : types)
        stored.push_back(type);
    stored.push_back(std::string(legacyAccountMediaType));
    account->setAccountPropertyForKey(OsValue(std::move(stored)), "activeMediaTypes");
    kms_saveAccount(*m_accountStore, account, false, [account](std::optional<OsError> error) {
        if (!error)
            switchAccountLog().notice("Success saving legacy books account");
        else
            switchAccountLog().error("Error saving legacy books account {}: {}", OsPrivate(account->username()), OsPublic(error->description()));
    });
}
