#include "OsClock.h"

#include "OsDispatchPrivate.h"
#include "OsLog.h"
#include "OsValue.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <new>
#include <pthread.h>
#include <vector>

namespace OsClockDetail {

struct State {
    std::atomic<bool> isVirtual { false };
    std::atomic<int64_t> virtualNow { 0 };        // steady nanoseconds
    std::atomic<int64_t> virtualStart { 0 };      // steady nanoseconds when frozen
    std::atomic<int64_t> virtualStartUnix { 0 };  // wall-clock nanoseconds when frozen

    // Held while observers run, so removeAdvanceObserver returns only once
    // no call to that observer is in flight.
    std::recursive_mutex observersMutex;
    struct Observer {
        uint64_t token;
        OsClock::Observer function;
        void* context;
    };
    std::vector<Observer> observers;
    uint64_t nextToken { 1 };
};

State& state()
{
    static State* instance = [] {
        auto* s = new State;
        // A clock advance may run observers while another thread forks; the
        // child, which lacks that thread, starts with the lock free.
        pthread_atfork(nullptr, nullptr, [] { new (&state().observersMutex) std::recursive_mutex; });
        return s;
    }();
    return *instance;
}

int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t unixNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void notifyObservers()
{
    auto& s = state();
    std::lock_guard lock(s.observersMutex);
    auto observers = s.observers;
    for (auto const& observer : observers)
        observer.function(observer.context);
}

} // namespace OsClockDetail

OsTimePoint OsClock::now()
{
    auto& s = OsClockDetail::state();
    if (s.isVirtual.load(std::memory_order_acquire))
        return OsTimePoint(OsDuration(s.virtualNow.load(std::memory_order_acquire)));
    return OsTimePoint(OsDuration(OsClockDetail::steadyNanoseconds()));
}

double OsClock::unixNow()
{
    auto& s = OsClockDetail::state();
    if (s.isVirtual.load(std::memory_order_acquire)) {
        int64_t elapsed = s.virtualNow.load(std::memory_order_acquire) - s.virtualStart.load(std::memory_order_acquire);
        return double(s.virtualStartUnix.load(std::memory_order_acquire) + elapsed) / 1e9;
    }
    return double(OsClockDetail::unixNanoseconds()) / 1e9;
}

OsDate OsClock::dateNow()
{
    return OsDate::fromTimeIntervalSince1970(unixNow());
}

OsDate OsDate::now()
{
    return OsClock::dateNow();
}

bool OsClock::isVirtual()
{
    return OsClockDetail::state().isVirtual.load(std::memory_order_acquire);
}

void OsClock::useVirtualClock()
{
    auto& s = OsClockDetail::state();
    {
        std::lock_guard lock(s.observersMutex);
        if (s.isVirtual.load())
            return;
        int64_t steady = OsClockDetail::steadyNanoseconds();
        s.virtualStart.store(steady);
        s.virtualNow.store(steady);
        s.virtualStartUnix.store(OsClockDetail::unixNanoseconds());
        s.isVirtual.store(true);
    }
    OsClockDetail::notifyObservers();
}

void OsClock::useRealClock()
{
    auto& s = OsClockDetail::state();
    {
        std::lock_guard lock(s.observersMutex);
        if (!s.isVirtual.load())
            return;
        s.isVirtual.store(false);
    }
    OsClockDetail::notifyObservers();
}

void OsClock::advance(OsDuration duration)
{
    auto& s = OsClockDetail::state();
    if (!s.isVirtual.load()) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "OsClock::isVirtual()",
            "OsClock::advance needs the virtual clock; real time cannot be moved");
        return;
    }
    if (duration <= OsDuration::zero())
        return;
    {
        std::lock_guard lock(s.observersMutex);
        int64_t now = s.virtualNow.load();
        int64_t step = duration.count();
        int64_t next = now > std::numeric_limits<int64_t>::max() - step ? std::numeric_limits<int64_t>::max() : now + step;
        s.virtualNow.store(next);
    }
    OsClockDetail::notifyObservers();
}

uint64_t OsClock::addAdvanceObserver(Observer function, void* context)
{
    auto& s = OsClockDetail::state();
    std::lock_guard lock(s.observersMutex);
    uint64_t token = s.nextToken++;
    s.observers.push_back({ token, function, context });
    return token;
}

void OsClock::removeAdvanceObserver(uint64_t token)
{
    auto& s = OsClockDetail::state();
    std::lock_guard lock(s.observersMutex);
    std::erase_if(s.observers, [token](auto const& o) { return o.token == token; });
}

OsTimePoint OsDispatchInternal::deadlineAfter(OsTimePoint from, OsDuration delay)
{
    int64_t base = from.time_since_epoch().count();
    int64_t step = std::max<int64_t>(0, delay.count());
    if (base > std::numeric_limits<int64_t>::max() - step)
        return OsTimePoint(OsDuration(std::numeric_limits<int64_t>::max()));
    return OsTimePoint(OsDuration(base + step));
}
