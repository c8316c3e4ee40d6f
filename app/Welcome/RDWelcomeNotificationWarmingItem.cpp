#include "RDWelcomeNotificationWarmingItem.h"

#include "GZAppGroup.h"

#include "OsApplication.h"
#include "OsButton.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsUserDefaults.h"
#include "OsViewController.h"

namespace RDWelcomeNotificationWarmingItemDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDWelcomeNotificationWarmingItem");
    return log;
}

char const* yesNo(bool value)
{
    return value ? "Yes" : "No";
}
}

std::shared_ptr<RDWelcomeNotificationWarmingItem> RDWelcomeNotificationWarmingItem::create()
{
    auto item = std::shared_ptr<RDWelcomeNotificationWarmingItem>(new RDWelcomeNotificationWarmingItem);
    auto groupDefaults = GZAppGroup::folira()->userDefaults();
    item->m_enabled = !groupDefaults->boolForKey(RDDisableNotificationWarmingSheetKey);
    item->m_alreadyShown = groupDefaults->boolForKey(RDWelcomeNotificationWarmingSheetShownKey);
    if (item->m_enabled && !item->m_alreadyShown && !OsApplication::sharedApplication()->launchedToTest())
        item->m_promise = KMSUserNotificationAuthorizationTask::engagementRequestForFullSheet();
    else if (!item->m_enabled)
        RDWelcomeNotificationWarmingItemDetail::log().notice("Notification warming sheet disabled; asking for authorization directly");
    return item;
}

std::optional<KMSUserNotificationAuthorizationResult> RDWelcomeNotificationWarmingItem::waitForResult() const
{
    if (!m_promise)
        return std::nullopt;
    auto result = m_promise->resultWithTimeout(5);
    if (!result)
        return std::nullopt;
    if (!*result) {
        RDWelcomeNotificationWarmingItemDetail::log().error("KMSUserNotificationAuthorizationResult returned an error: {}.",
            OsPublic(result->error().description()));
        return std::nullopt;
    }
    return **result;
}

bool RDWelcomeNotificationWarmingItem::welcomeScreenShouldShow()
{
    using RDWelcomeNotificationWarmingItemDetail::yesNo;
    auto result = waitForResult();
    bool undetermined = result && result->authorizationStatus == 0;
    bool hasRequest = result && result->engagementRequest;
    RDWelcomeNotificationWarmingItemDetail::log().notice(
        "should display notification warming sheet: Already showed it in the past? {}; Feature Enabled: {} ; "
        "Authorization status is undertermined: {}; Got a KMSEngagementRequest back: {}; ",
        OsPublic(yesNo(m_alreadyShown)), OsPublic(yesNo(m_enabled)), OsPublic(yesNo(undetermined)), OsPublic(yesNo(hasRequest)));
    return m_enabled && result && undetermined && hasRequest;
}

std::shared_ptr<OsViewController> RDWelcomeNotificationWarmingItem::welcomeScreenViewControllerWithCompletion(Completion completion)
{
    if (!m_enabled)
        return nullptr;
    auto result = waitForResult();
    if (!result || !result->engagementRequest)
        return nullptr;
    result->engagementRequest->setMetricsOverlay(OsDictionary { { "pageContext", "welcome_flow" }, { "topic", "xp_amp_bookstore" } });
    auto screen = OsViewController::create();
    auto button = OsButton::create("Continue");
    button->setAccessibilityIdentifier("RDNotificationWarmingContinue");
    button->addAction([completion](OsButton&) {
        OsDispatchQueue::main()->async([completion] {
            auto groupDefaults = GZAppGroup::folira()->userDefaults();
            groupDefaults->setBool(true, RDWelcomeNotificationWarmingSheetShownKey);
            groupDefaults->synchronize();
            if (completion)
                completion(std::nullopt);
        });
    });
    screen->view()->addSubview(button);
    return screen;
}
