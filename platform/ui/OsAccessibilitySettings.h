#pragma once

#include "OsFont.h"

// Posted on the default notification centre, without object, when the
// setting changes.
inline constexpr char const* OsAccessibilityInvertColorsStatusDidChangeNotification =
    "OsAccessibilityInvertColorsStatusDidChangeNotification";
inline constexpr char const* OsAccessibilityReduceMotionStatusDidChangeNotification =
    "OsAccessibilityReduceMotionStatusDidChangeNotification";
inline constexpr char const* OsAccessibilityReduceTransparencyStatusDidChangeNotification =
    "OsAccessibilityReduceTransparencyStatusDidChangeNotification";
inline constexpr char const* OsAccessibilityBoldTextStatusDidChangeNotification =
    "OsAccessibilityBoldTextStatusDidChangeNotification";
inline constexpr char const* OsAccessibilityVoiceOverStatusDidChangeNotification =
    "OsAccessibilityVoiceOverStatusDidChangeNotification";
inline constexpr char const* OsAccessibilitySwitchControlStatusDidChangeNotification =
    "OsAccessibilitySwitchControlStatusDidChangeNotification";
inline constexpr char const* OsContentSizeCategoryDidChangeNotification = "OsContentSizeCategoryDidChangeNotification";

// The device's accessibility settings. The headless device starts with
// every setting off; tests switch them. Each change posts its notification
// once (setting the same value again posts nothing).
class OsAccessibilitySettings {
public:
    static bool isInvertColorsEnabled();
    static void setInvertColorsEnabledForTesting(bool);
    // Motion the toolkit makes itself (page curls, sheets) becomes fades.
    static bool isReduceMotionEnabled();
    static void setReduceMotionEnabledForTesting(bool);
    static bool isReduceTransparencyEnabled();
    static void setReduceTransparencyEnabledForTesting(bool);
    static bool isBoldTextEnabled();
    static void setBoldTextEnabledForTesting(bool);
    // The screen reader.
    static bool isVoiceOverRunning();
    static void setVoiceOverRunningForTesting(bool);
    static bool isSwitchControlRunning();
    static void setSwitchControlRunningForTesting(bool);
    // The reader's preferred text size (large unless changed); the trait
    // collections of scenes and screens carry it.
    static OsContentSizeCategory preferredContentSizeCategory();
    static void setPreferredContentSizeCategoryForTesting(OsContentSizeCategory);
};
