#pragma once

#include "OsDeclCore.h"

#include <functional>

// The environment's way for a presented screen to close itself: the code
// that presents a sheet sets it to what ends the presentation. Unset, a
// dismissal does nothing.
using DismissAction = std::function<void()>;
inline OsDeclEnvironmentKey<DismissAction> const DismissActionKey { "dismiss", DismissAction {} };
