#pragma once

#include "OsGeometry.h"
#include "OsTimingParameters.h"
#include "OsView.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>

struct OsNotification;
class OsViewController;

// The on-screen keyboard's frames and animation from one of its
// notifications, and the bottom inset a view controller needs so that its
// view ends above the keyboard.
struct KeyboardAvoidance {
    OsRect beginFrame {};
    OsRect endFrame {};
    double animationDuration { 0 };
    OsViewAnimationCurve animationCurve { OsViewAnimationCurve::EaseInOut };
    bool local { false };
    bool operator==(KeyboardAvoidance const&) const = default;

    // None when the user info is missing or a key is absent or of another type.
    static std::optional<KeyboardAvoidance> fromNotification(OsNotification const&);
    // The curve's bits in the animation options.
    OsViewAnimationOptions animationOptions() const { return OsViewAnimationOptions(int64_t(animationCurve)) << 16; }
    // Top, left and right 0; the bottom the keyboard covers beyond the
    // system's own bottom inset (never negative). None without a loaded view.
    std::optional<OsEdgeInsets> additionalSafeAreaInsets(OsViewController&) const;
    // The bottom for a view height, the keyboard's top in the view, the
    // view's bottom safe-area inset and what the controller added to it.
    static OsFloat bottomInset(OsFloat viewHeight, OsFloat keyboardMinY, OsFloat viewBottomSafeArea, OsFloat additionalBottom);
};

// Reports the chosen keyboard notifications, parsed, while it lives. Copies
// share the subscriptions; the last copy's end ends them.
class KeyboardObserver {
public:
    enum class Option { willShow, didShow, willHide, didHide, willChangeFrame, didChangeFrame };
    using Update = std::function<void(Option, KeyboardAvoidance const&)>;

    KeyboardObserver(std::set<Option> options, Update update);
    std::set<Option> const& options() const { return m_options; }
    Update const& update() const { return m_update; }
    static char const* notificationName(Option);

private:
    struct Subscriptions;
    std::set<Option> m_options;
    Update m_update;
    std::shared_ptr<Subscriptions> m_cancellables;
};
