#include "OsAccessibilitySettings.h"

#include "OsNotificationCenter.h"

#include <atomic>

namespace OsAccessibilitySettingsDetail {
enum Setting { InvertColors, ReduceMotion, ReduceTransparency, BoldText, VoiceOver, SwitchControl, SettingCount };

static std::atomic<bool>& accessibilityFlag(Setting setting)
{
    static std::atomic<bool> flags[SettingCount] {};
    return flags[setting];
}

static void setAccessibilityFlag(Setting setting, bool enabled, char const* notification)
{
    if (accessibilityFlag(setting).exchange(enabled) == enabled)
        return;
    OsNotificationCenter::defaultCenter()->postNotificationName(notification);
}
static std::atomic<int64_t>& contentSizeCategory()
{
    static std::atomic<int64_t> category { int64_t(OsContentSizeCategory::Large) };
    return category;
}
} // namespace OsAccessibilitySettingsDetail

using namespace OsAccessibilitySettingsDetail;

bool OsAccessibilitySettings::isInvertColorsEnabled() { return accessibilityFlag(InvertColors).load(); }
void OsAccessibilitySettings::setInvertColorsEnabledForTesting(bool enabled) { setAccessibilityFlag(InvertColors, enabled, OsAccessibilityInvertColorsStatusDidChangeNotification); }
bool OsAccessibilitySettings::isReduceMotionEnabled() { return accessibilityFlag(ReduceMotion).load(); }
void OsAccessibilitySettings::setReduceMotionEnabledForTesting(bool enabled) { setAccessibilityFlag(ReduceMotion, enabled, OsAccessibilityReduceMotionStatusDidChangeNotification); }
bool OsAccessibilitySettings::isReduceTransparencyEnabled() { return accessibilityFlag(ReduceTransparency).load(); }
void OsAccessibilitySettings::setReduceTransparencyEnabledForTesting(bool enabled) { setAccessibilityFlag(ReduceTransparency, enabled, OsAccessibilityReduceTransparencyStatusDidChangeNotification); }
bool OsAccessibilitySettings::isBoldTextEnabled() { return accessibilityFlag(BoldText).load(); }
void OsAccessibilitySettings::setBoldTextEnabledForTesting(bool enabled) { setAccessibilityFlag(BoldText, enabled, OsAccessibilityBoldTextStatusDidChangeNotification); }
bool OsAccessibilitySettings::isVoiceOverRunning() { return accessibilityFlag(VoiceOver).load(); }
void OsAccessibilitySettings::setVoiceOverRunningForTesting(bool enabled) { setAccessibilityFlag(VoiceOver, enabled, OsAccessibilityVoiceOverStatusDidChangeNotification); }
bool OsAccessibilitySettings::isSwitchControlRunning() { return accessibilityFlag(SwitchControl).load(); }
void OsAccessibilitySettings::setSwitchControlRunningForTesting(bool enabled) { setAccessibilityFlag(SwitchControl, enabled, OsAccessibilitySwitchControlStatusDidChangeNotification); }

OsContentSizeCategory OsAccessibilitySettings::preferredContentSizeCategory()
{
    return OsContentSizeCategory(OsAccessibilitySettingsDetail::contentSizeCategory().load());
}

void OsAccessibilitySettings::setPreferredContentSizeCategoryForTesting(OsContentSizeCategory category)
{
    if (OsAccessibilitySettingsDetail::contentSizeCategory().exchange(int64_t(category)) == int64_t(category))
        return;
    OsNotificationCenter::defaultCenter()->postNotificationName(OsContentSizeCategoryDidChangeNotification);
}
