#pragma once

#include "OsLog.h"

// The reader engine's general log: subsystem "com.kestrane.Folira", category
// "BookEPUB". Created on the first call and shared afterwards.
OsLog const& BookEPUBLog();
