#pragma once

#include <cstdint>

// Which content-rule list a book's web views get: none yet (a view's starting
// value), remote content blocked, or remote content allowed (the user
// approved the book's external content).
using BEContentBlockingRule = uint64_t;
inline constexpr BEContentBlockingRule BEContentBlockingRuleNone = 0;
inline constexpr BEContentBlockingRule BEContentBlockingRuleRemoteContentBlocked = 1;
inline constexpr BEContentBlockingRule BEContentBlockingRuleRemoteContentAllowed = 2;
