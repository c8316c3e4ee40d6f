#pragma once

#include "OsDispatch.h"

#include <condition_variable>
#include <functional>
#include <mutex>

// Waits on the condition until ready() holds or the time-out passes on
// OsClock: under a virtual clock a wait of 5 seconds ends when a test
// advances the clock by 5 seconds, with no real wait. Returns ready().
bool OsDispatchWaitOnClock(std::unique_lock<std::mutex>&, std::condition_variable&, OsDispatchTimeout,
    std::function<bool()> const& ready);
