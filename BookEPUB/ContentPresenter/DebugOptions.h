#pragma once

#include "OsColor.h"

#include <string>

// Process-wide tuning of the reader chrome and the page curl, kept in the
// standard user defaults so that a tuning menu can change them while the
// reader runs. Hot paths read the cached values; every setter writes back.
// Main thread only.
class DebugOptions {
public:
    static constexpr char const* kShowPageCurlOptions = "kShowPageCurlOptions";
    static constexpr char const* kFullyFadeChrome = "kFullyFadeChrome_v1";
    static constexpr char const* kMostlyFadeChrome = "kMostlyFadeChrome";
    static constexpr char const* kMostlyFadeChromeAlpha = "kMostlyFadeChromeAlpha";
    static constexpr char const* kTapTogglesChrome = "kYQTTapToggleChrome";
    static constexpr char const* kPageTurnMarginWidth = "kYQTPageTurnMarginWidth";
    static constexpr char const* kTopTapToRevealChromeAreaHeight = "kYQTTopTapToRevealChromeAreaHeight";
    static constexpr char const* kPageCurlTapAnimationDuration = "kPageCurlTapAnimationDuration";
    static constexpr char const* kPageCurlInteractiveAnimationDuration = "kPageCurlInteractiveAnimationDuration";

    // Registers the defaults of every option and loads the cached values.
    static void registerOptions();
    // Reloads the cached values from the defaults.
    static void refresh();

    static bool tapTogglesChrome();
    static void setTapTogglesChrome(bool);
    // At most one of the two fade styles is on after any change made here.
    static bool fullyFadeChrome();
    static void setFullyFadeChrome(bool);
    static bool mostlyFadeChrome();
    static void setMostlyFadeChrome(bool);
    static double mostlyFadeChromeAlpha();
    static void setMostlyFadeChromeAlpha(double);
    static double pageTurnMarginWidth();
    static void setPageTurnMarginWidth(double);
    static double topTapToRevealChromeAreaHeight();
    static void setTopTapToRevealChromeAreaHeight(double);
    static double pageCurlTapAnimationDuration();
    static void setPageCurlTapAnimationDuration(double);
    static double pageCurlInteractiveAnimationDuration();
    static void setPageCurlInteractiveAnimationDuration(double);
    // Never read back from the defaults: false in every new process.
    static bool showPageCurlOptions();
    static void setShowPageCurlOptions(bool);

    enum class CurlColor { front, back0, back1, shadow };
    enum class CurlNumber { frontOpacity, back0Opacity, back1Opacity, shadowOpacity, frontStrength, back0Strength, back1Strength, shadowStrength };
    // The defaults key of each curl input ("kCurlInputFrontColor", ...).
    static char const* key(CurlColor);
    static char const* key(CurlNumber);
    static OsColor curlColor(CurlColor);
    static std::string curlColorHex(CurlColor);
    static void setCurlColor(CurlColor, OsColor const&);
    static double curlNumber(CurlNumber);
    static void setCurlNumber(CurlNumber, double);

    // For tests: the cached values as a new process has them.
    static void resetCachedValuesForTesting();
};
