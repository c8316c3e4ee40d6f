#include "KeyboardObserver.h"

#include "OsKeyboard.h"
#include "OsNotificationCenter.h"
#include "OsScopedNotificationObserver.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <cmath>
#include <vector>

struct KeyboardObserver::Subscriptions {
    std::vector<OsScopedNotificationObserver> tokens;
};

char const* KeyboardObserver::notificationName(Option option)
{
    switch (option) {
    case Option::willShow: return OsKeyboardWillShowNotification;
    case Option::didShow: return OsKeyboardDidShowNotification;
    case Option::willHide: return OsKeyboardWillHideNotification;
    case Option::didHide: return OsKeyboardDidHideNotification;
    case Option::willChangeFrame: return OsKeyboardWillChangeFrameNotification;
    case Option::didChangeFrame: return OsKeyboardDidChangeFrameNotification;
    }
    return OsKeyboardWillShowNotification;
}

KeyboardObserver::KeyboardObserver(std::set<Option> options, Update update)
    : m_options(std::move(options))
    , m_update(std::move(update))
    , m_cancellables(std::make_shared<Subscriptions>())
{
    auto center = OsNotificationCenter::defaultCenter();
    for (auto option : m_options) {
        auto report = m_update;
        m_cancellables->tokens.emplace_back(center,
            center->addObserverForName(std::string(notificationName(option)), nullptr, nullptr, [report, option](OsNotification const& notification) {
                if (auto avoidance = KeyboardAvoidance::fromNotification(notification); avoidance && report)
                    report(option, *avoidance);
            }));
    }
}

std::optional<KeyboardAvoidance> KeyboardAvoidance::fromNotification(OsNotification const& notification)
{
    auto const& info = notification.userInfo;
    auto number = [&](char const* key) -> OsValue const* {
        auto const* value = info.find(key);
        return value && value->isNumber() ? value : nullptr;
    };
    auto const* begin = info.find(OsKeyboardFrameBeginUserInfoKey);
    auto beginFrame = begin ? OsRectFromValue(*begin) : std::nullopt;
    if (!beginFrame)
        return std::nullopt;
    auto const* end = info.find(OsKeyboardFrameEndUserInfoKey);
    auto endFrame = end ? OsRectFromValue(*end) : std::nullopt;
    if (!endFrame)
        return std::nullopt;
    auto const* duration = number(OsKeyboardAnimationDurationUserInfoKey);
    auto const* curve = number(OsKeyboardAnimationCurveUserInfoKey);
    auto const* local = number(OsKeyboardIsLocalUserInfoKey);
    if (!duration || !curve || !local)
        return std::nullopt;
    KeyboardAvoidance avoidance;
    avoidance.beginFrame = *beginFrame;
    avoidance.endFrame = *endFrame;
    // The duration travels as a single-precision number.
    avoidance.animationDuration = double(float(duration->realValue()));
    avoidance.animationCurve = OsViewAnimationCurve(curve->integerValue());
    avoidance.local = local->boolValue();
    return avoidance;
}

OsFloat KeyboardAvoidance::bottomInset(OsFloat viewHeight, OsFloat keyboardMinY, OsFloat viewBottomSafeArea, OsFloat additionalBottom)
{
    OsFloat overlap = viewHeight - keyboardMinY;
    OsFloat systemBottom = viewBottomSafeArea - additionalBottom;
    OsFloat bottom = overlap - systemBottom;
    return std::isnan(bottom) || bottom < 0 ? 0 : bottom;
}

std::optional<OsEdgeInsets> KeyboardAvoidance::additionalSafeAreaInsets(OsViewController& controller) const
{
    if (!controller.isViewLoaded())
        return std::nullopt;
    auto view = controller.view();
    if (!view)
        return std::nullopt;
    // From the window's base coordinates into the view's.
    OsRect keyboard = view->convertRectFromView(endFrame, nullptr);
    // The platform's view controllers add no insets of their own to the safe
    // area, so all of the view's bottom inset is the system's.
    OsFloat bottom = bottomInset(view->frame().size.height, keyboard.minY(), view->safeAreaInsets().bottom, 0);
    return OsEdgeInsets { 0, 0, bottom, 0 };
}
