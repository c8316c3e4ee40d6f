#pragma once

// Two assistive settings beyond the platform's own: navigation services
// (moving through elements with a keyboard or pointer device) and voice
// command. Read on the main thread; false until the host sets them.
bool accessibilityNavigationServicesEnabled();
bool accessibilityVoiceCommandEnabled();
void setAccessibilityNavigationServicesEnabled(bool);
void setAccessibilityVoiceCommandEnabled(bool);
