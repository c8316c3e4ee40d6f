#pragma once

#include "OsEvent.h"
#include "OsGeometry.h"
#include "OsImage.h"
#include "OsResult.h"

#include <functional>
#include <optional>
#include <string>

// What a person does on the screen, for the command line, the window and
// tests: taps, drags and keys sent to the key window through its event
// delivery, and pictures of it. Errors: OsPlatformError::NotFound without
// a key window, InvalidArgument for a key name it does not know.
class OsScreenDriver {
public:
    static OsStatus tapAt(OsPoint);
    static OsStatus dragFromTo(OsPoint from, OsPoint to);
    // "Right", "Escape", "Return", "Space", "PageDown", "a", "cmd+f",
    // "shift+Tab"... (modifiers: cmd, ctrl, alt or option, shift).
    static OsStatus pressKey(std::string const& name);
    static OsResult<OsKey> keyForName(std::string const& name);
    // The key window as a person sees it (scale 1: one pixel per point).
    static OsResult<OsImage> screenshot(double scale = 1);
    static OsStatus writeScreenshot(std::string const& path, double scale = 1);
    // Brings the pictures that views with outside pixels (web views)
    // contribute up to date; done runs once, on the main queue, when all
    // are (at once without a key window).
    static void updateContributedSnapshots(std::function<void()> done);
};

// The window on a display: a GTK window of the device's size that shows the
// key window's tree, redrawn when it changes, and turns pointer presses,
// drags and scrolls into touches, keys into key presses, and size changes
// into size transitions. Views with a native widget (web views) have it
// placed at their frame, clipped by clipping ancestors, and hidden while the
// view is hidden, transparent or outside the screen.
class OsDisplayWindow {
public:
    // Whether a display can be opened (initialises GTK once).
    static bool isDisplayAvailable();
    // Opens the window; onClose runs once when a person closes it. False
    // without a display.
    static bool open(std::function<void()> onClose);
    static void close();
    static bool isOpen();
    // Places the native widgets of the key window's tree now (the window
    // also does it every frame).
    static void placeNativeWidgets();
    // Where the widget shows in the window (its visible, clipped part), in
    // points; none when the window does not show it.
    static std::optional<OsRect> shownRectOfNativeWidget(void* widget);
};
