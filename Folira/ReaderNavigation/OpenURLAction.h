#pragma once

#include "OsDeclCore.h"
#include "OsURL.h"

#include <functional>

// The environment's action that opens an address a link was tapped for.
// Unset, the platform is asked to open it.
using OpenURLAction = std::function<void(OsURL const&)>;
inline OsDeclEnvironmentKey<OpenURLAction> const OpenURLActionKey { "openURL", OpenURLAction {} };

// The action to run for a link: the environment's, or the platform's.
OpenURLAction resolvedOpenURLAction(OpenURLAction const& fromEnvironment);
