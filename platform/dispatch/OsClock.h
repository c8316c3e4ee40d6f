#pragma once

#include <chrono>
#include <cstdint>

struct OsDate;

using OsDuration = std::chrono::nanoseconds;
// A monotonic instant in nanoseconds; under a virtual clock it only moves
// when a test advances it.
using OsTimePoint = std::chrono::time_point<std::chrono::steady_clock, std::chrono::nanoseconds>;

inline constexpr OsDuration OsSeconds(double seconds) { return OsDuration(int64_t(seconds * 1e9)); }
inline constexpr double OsToSeconds(OsDuration d) { return double(d.count()) / 1e9; }

// The source of time for timers, delayed calls and dates. Tests switch to a
// virtual clock and advance it, so that the Parts' long waits (2, 5, 300
// seconds) cost no real time. Advancing wakes every timer and delayed call
// that became due.
class OsClock {
public:
    static OsTimePoint now();
    // Wall-clock seconds since 1970, shifted by virtual advances.
    static double unixNow();
    static OsDate dateNow();

    static bool isVirtual();
    // Freezes time at the current instant; real time no longer moves it.
    static void useVirtualClock();
    // Back to real time (tests restore it in tear-down).
    static void useRealClock();
    // Moves the virtual clock forward and runs what became due: delayed calls
    // on dispatch queues are submitted, run-loop timers fire on the next turn.
    static void advance(OsDuration);

    // Called by schedulers that wait for a deadline; they are woken whenever
    // the virtual clock moves. Returns a token for removeObserver.
    using Observer = void (*)(void* context);
    static uint64_t addAdvanceObserver(Observer, void* context);
    static void removeAdvanceObserver(uint64_t token);
};
