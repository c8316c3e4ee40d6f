#pragma once

#include "OsResult.h"

#include <memory>
#include <string>

class OsView;
class OsWindow;

// What tests (and the application host) use to act on the headless screen.
class OsUITestHooks {
public:
    // Taps a view of the key window (or of the given window): the frontmost
    // shown view whose accessibility identifier, or failing that whose
    // accessibility label, equals the text, preferring views that act on a
    // tap (buttons, alert actions, views with tap actions). Errors:
    // OsPlatformError::NotFound when there is no key window or no such view,
    // OsPlatformError::NotPermitted when the view does nothing on a tap (a
    // disabled button).
    static OsStatus tap(std::string const& identifierOrLabel, std::shared_ptr<OsWindow> window = nullptr);
    // The view tap would act on, without tapping; null when none matches.
    static std::shared_ptr<OsView> findView(std::string const& identifierOrLabel, std::shared_ptr<OsWindow> window = nullptr);
    // Swipes down the topmost view controller presented in the key window,
    // as a user dismisses a sheet. NotFound when nothing is presented,
    // NotPermitted when the sheet stays (full screen, modal in
    // presentation, or its presentation controller's delegate says no).
    static OsStatus swipeToDismissPresentedViewController();
    // The key window's view tree ("(no key window)" without one).
    static std::string dumpKeyWindow();
};
