#pragma once

// Posted on the default notification centre, without object, when the
// setting changes.
inline constexpr char const* OsAccessibilityInvertColorsStatusDidChangeNotification =
    "OsAccessibilityInvertColorsStatusDidChangeNotification";

// The device's accessibility settings. The headless device starts with
// every setting off; tests switch them.
class OsAccessibilitySettings {
public:
    static bool isInvertColorsEnabled();
    static void setInvertColorsEnabledForTesting(bool);
};
