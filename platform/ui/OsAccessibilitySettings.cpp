#include "OsAccessibilitySettings.h"

#include "OsNotificationCenter.h"

#include <atomic>

namespace OsAccessibilitySettingsDetail {
static std::atomic<bool>& invertColors()
{
    static std::atomic<bool> enabled { false };
    return enabled;
}
} // namespace OsAccessibilitySettingsDetail

bool OsAccessibilitySettings::isInvertColorsEnabled()
{
    return OsAccessibilitySettingsDetail::invertColors().load();
}

void OsAccessibilitySettings::setInvertColorsEnabledForTesting(bool enabled)
{
    if (OsAccessibilitySettingsDetail::invertColors().exchange(enabled) == enabled)
        return;
    OsNotificationCenter::defaultCenter()->postNotificationName(OsAccessibilityInvertColorsStatusDidChangeNotification);
}
