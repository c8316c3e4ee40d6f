#include "ChromeStateController.h"

#include "OsAccessibilitySettings.h"
#include "OsDeclView.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsUserDefaults.h"

namespace {

OsLog const& chromeStateLogger()
{
    static OsLog const log("com.kestrane.Folira.YQT", "ChromeState");
    return log;
}

}

std::shared_ptr<ChromeStateController> ChromeStateController::create()
{
    auto controller = std::shared_ptr<ChromeStateController>(new ChromeStateController);
    std::weak_ptr<ChromeStateController> weak = controller;
    auto center = OsNotificationCenter::defaultCenter();
    for (auto name : { OsAccessibilityVoiceOverStatusDidChangeNotification, OsAccessibilitySwitchControlStatusDidChangeNotification })
        controller->m_observers.push_back(center->addObserverForName(std::string(name), nullptr, nullptr, [weak](OsNotification const&) {
            if (auto strong = weak.lock())
                strong->toggle();
        }));
    return controller;
}

ChromeStateController::ChromeStateController()
    : m_hidden(OsCurrentValueSubject<bool>::create(false))
    , m_objectWillChange(OsPassthroughSubject<OsVoid>::create())
{
}

ChromeStateController::~ChromeStateController()
{
    cancelHideWork();
    auto center = OsNotificationCenter::defaultCenter();
    for (auto const& observer : m_observers)
        center->removeObserver(observer);
}

void ChromeStateController::cancelHideWork()
{
    if (m_hideWork)
        *m_hideWork = true;
    m_hideWork.reset();
}

void ChromeStateController::setHidden(bool value)
{
    m_objectWillChange->send(OsVoid {});
    m_hidden->send(value);
    cancelHideWork();
}

void ChromeStateController::setHiddenAnimated(bool value)
{
    OsDeclWithAnimation(OsDeclAnimation {}, [&] { setHidden(value); });
}

void ChromeStateController::setEnabled(bool value)
{
    m_enabled = value;
    if (value)
        hideAfterDelay();
}

void ChromeStateController::setUserInteracting(bool value)
{
    m_userInteracting = value;
    if (!value && m_enabled && !hidden())
        hideAfterDelay();
}

bool ChromeStateController::automationForcedVisible()
{
    if (!m_automationForcedVisible)
        m_automationForcedVisible = OsUserDefaults::standardUserDefaults()->boolForKey("TestAutomationForceChromeVisible");
    return *m_automationForcedVisible;
}

bool ChromeStateController::axNeedsChrome()
{
    return OsAccessibilitySettings::isVoiceOverRunning() || OsAccessibilitySettings::isSwitchControlRunning();
}

void ChromeStateController::toggle()
{
    if (hidden()) {
        show();
        hideAfterDelay();
    } else {
        cancelHideWork();
        hide();
    }
}

void ChromeStateController::hideAfterDelay()
{
    if (!m_enabled)
        return;
    cancelHideWork();
    auto work = std::make_shared<bool>(false);
    m_hideWork = work;
    std::weak_ptr<ChromeStateController> weak = weak_from_this();
    OsDispatchQueue::main()->after(OsSeconds(Constants::ChromeDisplayTimeout), [weak, work] {
        auto strong = weak.lock();
        if (!strong || *work)
            return;
        if (!strong->hidden())
            strong->hide();
    });
}

void ChromeStateController::keepShowing()
{
    cancelHideWork();
    setHidden(false);
}

void ChromeStateController::show()
{
    cancelHideWork();
    if (hidden())
        setHiddenAnimated(false);
}

void ChromeStateController::hide()
{
    auto& log = chromeStateLogger();
    if (!canChange()) {
        log.notice("Cannot hide chrome yet ({})", m_enabled ? "paused due to user interaction" : "content not loaded yet");
        return;
    }
    if (automationForcedVisible()) {
        log.notice("Chrome hiding is disabled for test automation");
        return;
    }
    if (hidden()) {
        log.error("Can only hide when chrome is already visible");
        return;
    }
    if (axNeedsChrome()) {
        log.notice("Cannot hide chrome while AX navigation services are on");
        return;
    }
    setHiddenAnimated(true);
}
