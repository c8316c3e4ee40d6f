#pragma once

#include "KMSUserNotificationAuthorizationTask.h"
#include "MWUIWelcomeScreenItem.h"

#include "OsObject.h"

inline constexpr char const* RDDisableNotificationWarmingSheetKey = "RDDisableNotificationWarmingSheet";
inline constexpr char const* RDWelcomeNotificationWarmingSheetShownKey = "RDWelcomeNotificationWarmingItem.warmingSheetShown";

// The sheet that warms the user up for notification permission, shown at
// most once per installation when the media services hand back an
// engagement for it.
class RDWelcomeNotificationWarmingItem : public OsObject, public MWUIWelcomeScreenItem {
public:
    static std::shared_ptr<RDWelcomeNotificationWarmingItem> create();

    bool isEnabled() const { return m_enabled; }
    bool welcomeScreenShouldShow() override;
    bool welcomeScreenShouldDisplayNavigationBar() override { return true; }
    std::shared_ptr<OsViewController> welcomeScreenViewControllerWithCompletion(Completion) override;

private:
    RDWelcomeNotificationWarmingItem() = default;
    std::optional<KMSUserNotificationAuthorizationResult> waitForResult() const;

    bool m_enabled { false };
    bool m_alreadyShown { false };
    std::shared_ptr<KMSUserNotificationAuthorizationPromise> m_promise;
};
