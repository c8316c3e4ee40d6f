#pragma once

#include "OsLog.h"

// The shared log for messages about the continuous-scroll container and
// unsupported layout combinations: subsystem "com.kestrane.Folira.YQT",
// category "UberScrollContainerView". Made on first use.
OsLog const& scrollContainerLog();
