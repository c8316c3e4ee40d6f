#include "DebugOptions.h"

#include "HexColor.h"
#include "OsUserDefaults.h"

#include <array>

namespace {

struct DebugOptionsCache {
    bool tapTogglesChrome { false };
    bool fullyFadeChrome { false };
    bool mostlyFadeChrome { false };
    double mostlyFadeChromeAlpha { 0 };
    double pageTurnMarginWidth { 0 };
    double topTapToRevealChromeAreaHeight { 0 };
    double pageCurlTapAnimationDuration { 0.25 };
    double pageCurlInteractiveAnimationDuration { 0.2 };
    bool showPageCurlOptions { false };
    std::array<std::string, 4> colors { "FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF" };
    std::array<double, 8> numbers { 1.0, 0.8, 0.85, 0.4, 1.0, 1.0, 0.96, 0.2 };
};

DebugOptionsCache& debugOptionsCache()
{
    static DebugOptionsCache cache;
    return cache;
}

constexpr std::array<char const*, 4> debugOptionsColorKeys { "kCurlInputFrontColor", "kCurlInputBackColor0", "kCurlInputBackColor1",
    "kCurlInputShadowColor" };
constexpr std::array<char const*, 8> debugOptionsNumberKeys { "kCurlInputFrontOpacity", "kCurlInputBack0Opacity", "kCurlInputBack1Opacity",
    "kCurlInputShadowOpacity", "kCurlInputFrontStrength", "kCurlInputBack0Strength", "kCurlInputBack1Strength", "kCurlInputShadowStrength" };

OsUserDefaults& debugOptionsDefaults()
{
    return *OsUserDefaults::standardUserDefaults();
}

} // namespace

void DebugOptions::registerOptions()
{
    OsDictionary defaults {
        { kTapTogglesChrome, true },
        { kFullyFadeChrome, true },
        { kMostlyFadeChrome, false },
        { kMostlyFadeChromeAlpha, 0.3 },
        { kPageTurnMarginWidth, int64_t(64) },
        { kTopTapToRevealChromeAreaHeight, int64_t(60) },
        { kPageCurlTapAnimationDuration, 0.25 },
        { kPageCurlInteractiveAnimationDuration, 0.2 },
        { kShowPageCurlOptions, false },
        { debugOptionsColorKeys[0], "FFFFFFFF" },
        { debugOptionsColorKeys[1], "F5F5F5FF" },
        { debugOptionsColorKeys[2], "B3B3B3FF" },
        { debugOptionsColorKeys[3], "252525FF" },
    };
    constexpr std::array<double, 8> registeredNumbers { 1.0, 0.75, 0.85, 0.4, 1.0, 1.0, 0.96, 0.2 };
    for (size_t i = 0; i < debugOptionsNumberKeys.size(); ++i)
        defaults.set(debugOptionsNumberKeys[i], registeredNumbers[i]);
    debugOptionsDefaults().registerDefaults(defaults);
    refresh();
}

void DebugOptions::refresh()
{
    auto& defaults = debugOptionsDefaults();
    auto& cache = debugOptionsCache();
    cache.fullyFadeChrome = defaults.boolForKey(kFullyFadeChrome);
    cache.mostlyFadeChrome = defaults.boolForKey(kMostlyFadeChrome);
    cache.mostlyFadeChromeAlpha = defaults.doubleForKey(kMostlyFadeChromeAlpha);
    cache.tapTogglesChrome = defaults.boolForKey(kTapTogglesChrome);
    cache.topTapToRevealChromeAreaHeight = defaults.doubleForKey(kTopTapToRevealChromeAreaHeight);
    cache.pageTurnMarginWidth = defaults.doubleForKey(kPageTurnMarginWidth);
    cache.pageCurlTapAnimationDuration = defaults.doubleForKey(kPageCurlTapAnimationDuration);
    cache.pageCurlInteractiveAnimationDuration = defaults.doubleForKey(kPageCurlInteractiveAnimationDuration);
    for (size_t i = 0; i < debugOptionsColorKeys.size(); ++i) {
        if (auto text = defaults.stringForKey(debugOptionsColorKeys[i]))
            cache.colors[i] = *text;
    }
    for (size_t i = 0; i < debugOptionsNumberKeys.size(); ++i) {
        auto value = defaults.objectForKey(debugOptionsNumberKeys[i]);
        if (value.isNumber())
            cache.numbers[i] = value.realValue();
    }
}

bool DebugOptions::tapTogglesChrome() { return debugOptionsCache().tapTogglesChrome; }
void DebugOptions::setTapTogglesChrome(bool on)
{
    debugOptionsDefaults().setBool(on, kTapTogglesChrome);
    refresh();
}

bool DebugOptions::fullyFadeChrome() { return debugOptionsCache().fullyFadeChrome; }
void DebugOptions::setFullyFadeChrome(bool on)
{
    debugOptionsDefaults().setBool(on, kFullyFadeChrome);
    debugOptionsDefaults().setBool(false, kMostlyFadeChrome);
    refresh();
}

bool DebugOptions::mostlyFadeChrome() { return debugOptionsCache().mostlyFadeChrome; }
void DebugOptions::setMostlyFadeChrome(bool on)
{
    debugOptionsDefaults().setBool(on, kMostlyFadeChrome);
    debugOptionsDefaults().setBool(false, kFullyFadeChrome);
    refresh();
}

double DebugOptions::mostlyFadeChromeAlpha() { return debugOptionsCache().mostlyFadeChromeAlpha; }
void DebugOptions::setMostlyFadeChromeAlpha(double value)
{
    debugOptionsDefaults().setDouble(value, kMostlyFadeChromeAlpha);
    refresh();
}

double DebugOptions::pageTurnMarginWidth() { return debugOptionsCache().pageTurnMarginWidth; }
void DebugOptions::setPageTurnMarginWidth(double value)
{
    debugOptionsDefaults().setDouble(value, kPageTurnMarginWidth);
    refresh();
}

double DebugOptions::topTapToRevealChromeAreaHeight() { return debugOptionsCache().topTapToRevealChromeAreaHeight; }
void DebugOptions::setTopTapToRevealChromeAreaHeight(double value)
{
    debugOptionsDefaults().setDouble(value, kTopTapToRevealChromeAreaHeight);
    refresh();
}

double DebugOptions::pageCurlTapAnimationDuration() { return debugOptionsCache().pageCurlTapAnimationDuration; }
void DebugOptions::setPageCurlTapAnimationDuration(double value)
{
    debugOptionsCache().pageCurlTapAnimationDuration = value;
    debugOptionsDefaults().setDouble(value, kPageCurlTapAnimationDuration);
}

double DebugOptions::pageCurlInteractiveAnimationDuration() { return debugOptionsCache().pageCurlInteractiveAnimationDuration; }
void DebugOptions::setPageCurlInteractiveAnimationDuration(double value)
{
    debugOptionsCache().pageCurlInteractiveAnimationDuration = value;
    debugOptionsDefaults().setDouble(value, kPageCurlInteractiveAnimationDuration);
}

bool DebugOptions::showPageCurlOptions() { return debugOptionsCache().showPageCurlOptions; }
void DebugOptions::setShowPageCurlOptions(bool on)
{
    debugOptionsCache().showPageCurlOptions = on;
    debugOptionsDefaults().setBool(on, kShowPageCurlOptions);
}

char const* DebugOptions::key(CurlColor color) { return debugOptionsColorKeys[static_cast<size_t>(color)]; }
char const* DebugOptions::key(CurlNumber number) { return debugOptionsNumberKeys[static_cast<size_t>(number)]; }

std::string DebugOptions::curlColorHex(CurlColor color) { return debugOptionsCache().colors[static_cast<size_t>(color)]; }
OsColor DebugOptions::curlColor(CurlColor color) { return OsColorFromHex(curlColorHex(color)); }
void DebugOptions::setCurlColor(CurlColor color, OsColor const& value)
{
    auto hex = OsColorToHex(value);
    debugOptionsCache().colors[static_cast<size_t>(color)] = hex;
    debugOptionsDefaults().setObject(hex, key(color));
}

double DebugOptions::curlNumber(CurlNumber number) { return debugOptionsCache().numbers[static_cast<size_t>(number)]; }
void DebugOptions::setCurlNumber(CurlNumber number, double value)
{
    debugOptionsCache().numbers[static_cast<size_t>(number)] = value;
    debugOptionsDefaults().setDouble(value, key(number));
}

void DebugOptions::resetCachedValuesForTesting()
{
    debugOptionsCache() = DebugOptionsCache {};
}
