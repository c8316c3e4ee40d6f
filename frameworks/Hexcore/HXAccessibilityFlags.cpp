#include "HXAccessibilityFlags.h"

#include <atomic>

namespace {
std::atomic<bool> hxNavigationServicesEnabled { false };
std::atomic<bool> hxVoiceCommandEnabled { false };
}

bool accessibilityNavigationServicesEnabled() { return hxNavigationServicesEnabled.load(); }
bool accessibilityVoiceCommandEnabled() { return hxVoiceCommandEnabled.load(); }
void setAccessibilityNavigationServicesEnabled(bool enabled) { hxNavigationServicesEnabled = enabled; }
void setAccessibilityVoiceCommandEnabled(bool enabled) { hxVoiceCommandEnabled = enabled; }
