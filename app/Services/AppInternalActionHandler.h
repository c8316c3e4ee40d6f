#pragma once

#include "OsResponder.h"

#include <memory>
#include <string>

class OsAccount;
class OsAccountStore;
class OsApplication;
class OsUserDefaults;
class RDAppSceneManager;
class RDRootBarCoordinator;

// The internal menu's debugging and demonstration commands; exists only on
// internal builds. Main thread only.
class AppInternalActionHandler : public OsResponder {
public:
    static constexpr char const* registeredClassName = "RDAppInternalActionHandler";
    static constexpr char const* legacyAccountMediaType = "com.kestrane.KestraneMediaServices.accountmediatype.folira";
    static constexpr char const* storeRedeemURLString = "qvrx-foliras://buy.folira.kestrane.com/redeem";

    static std::shared_ptr<AppInternalActionHandler> initWithApplication(std::shared_ptr<OsApplication> application,
        std::shared_ptr<RDAppSceneManager> sceneManager);

    std::shared_ptr<OsApplication> application() const { return m_application; }
    std::shared_ptr<RDAppSceneManager> sceneManager() const { return m_sceneManager; }
    std::shared_ptr<OsUserDefaults> userDefaults() const { return m_userDefaults; }
    std::shared_ptr<OsAccountStore> accountStore() const { return m_accountStore; }

    // Sets the on/off state or the attributes of the commands that show one.
    void validateCommand(OsCommand&) override;

    void folira_internal_presentDebugMenu(std::shared_ptr<OsObject> const& sender);
    void folira_internal_simulateMemoryWarning(std::shared_ptr<OsObject> const& sender);
    void folira_internal_openRedeemURL(std::shared_ptr<OsObject> const& sender);
    void folira_internal_toggleFakePlayer(std::shared_ptr<OsObject> const& sender);
    void folira_internal_toggleRecordingLiveResizeStats(std::shared_ptr<OsObject> const& sender);
    void folira_internal_disableStoreInternalDebugMessageUI(std::shared_ptr<OsObject> const& sender);
    void folira_internal_triggerFakeDailyReadingGoalAchievementNotification(std::shared_ptr<OsObject> const& sender);
    void folira_internal_triggerFakeYearlyBooksGoalAchievementNotification(std::shared_ptr<OsObject> const& sender);
    void folira_internal_triggerFakeLongestStreakNotification(std::shared_ptr<OsObject> const& sender);
    void folira_internal_selectSidebarItem(std::shared_ptr<OsObject> const& sender);
    void folira_internal_selectSidebarSearch(std::shared_ptr<OsObject> const& sender);
    void folira_internal_selectSidebarCollection(std::shared_ptr<OsObject> const& sender);
    void folira_internal_setLegacyAccount(std::shared_ptr<OsObject> const& sender);

    std::string className() const override { return registeredClassName; }

private:
    AppInternalActionHandler() = default;
    void registerCommands();
    std::shared_ptr<RDRootBarCoordinator> primaryRootBar() const;
    void toggleDefaultsFlag(char const* key);
    void selectRootBarItem(std::shared_ptr<OsObject> const& sender, char const* command, std::string const& prefix);
    std::shared_ptr<OsAccount> storeAccountWithUsername(std::string const& username) const;

    std::shared_ptr<OsApplication> m_application;
    std::shared_ptr<RDAppSceneManager> m_sceneManager;
    std::shared_ptr<OsUserDefaults> m_userDefaults;
    std::shared_ptr<OsAccountStore> m_accountStore;
};
