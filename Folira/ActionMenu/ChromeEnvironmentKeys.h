#pragma once

#include "OsDeclCore.h"

// Whether the book is laid out in a scroll mode; the info bar and the
// history buttons choose smaller fonts then.
inline OsDeclEnvironmentKey<bool> const IsScrollModeKey { "isScrollMode", true };
// The height of the status bar above the chrome.
inline OsDeclEnvironmentKey<OsFloat> const StatusBarHeightKey { "statusBarHeight", 0 };
