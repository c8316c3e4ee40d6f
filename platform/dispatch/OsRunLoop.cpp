#include "OsRunLoop.h"

#include "OsDispatchPrivate.h"
#include "OsLog.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

struct OsTimer::Impl {
    OsDuration interval { 0 };
    bool repeats { false };
    std::atomic<bool> valid { true };
    std::atomic<int64_t> fireDate { 0 }; // OsTimePoint nanoseconds
    // Guards the block: a timer may be invalidated from inside its block or
    // from another thread while it fires.
    std::mutex blockMutex;
    std::function<void(OsTimer&)> block;
    int firing { 0 };
};

struct OsRunLoop::Impl {
    GMainContext* context { nullptr };
    GSource* queueSource { nullptr };
    GSource* timerSource { nullptr };
    std::atomic<int> runDepth { 0 };
    std::atomic<bool> stopRequested { false };

    std::mutex timersMutex;
    std::vector<std::shared_ptr<OsTimer>> timers;

    void addTimer(std::shared_ptr<OsTimer> timer)
    {
        {
            std::lock_guard lock(timersMutex);
            timers.push_back(std::move(timer));
        }
        g_main_context_wakeup(context);
    }

    void removeTimer(OsTimer* timer)
    {
        std::shared_ptr<OsTimer> removed; // dies outside the lock
        std::lock_guard lock(timersMutex);
        auto it = std::find_if(timers.begin(), timers.end(), [timer](auto const& t) { return t.get() == timer; });
        if (it != timers.end()) {
            removed = std::move(*it);
            timers.erase(it);
        }
    }

    std::optional<OsTimePoint> earliestTimer()
    {
        std::lock_guard lock(timersMutex);
        std::optional<OsTimePoint> earliest;
        for (auto const& timer : timers) {
            if (!timer->isValid())
                continue;
            auto date = timer->fireDate();
            if (!earliest || date < *earliest)
                earliest = date;
        }
        return earliest;
    }

    void fireDueTimers();
};

namespace OsRunLoopDetail {

OsLog const& log()
{
    static OsLog const* instance = new OsLog("com.kestrane.Folira.platform", "RunLoop");
    return *instance;
}

// The main queue's source: ready whenever the main queue asked for a drain.
gboolean queuePrepare(GSource*, gint* timeout)
{
    *timeout = -1;
    return OsMainQueueImpl().hasDrainRequest();
}

gboolean queueCheck(GSource*)
{
    return OsMainQueueImpl().hasDrainRequest();
}

gboolean queueDispatch(GSource*, GSourceFunc, gpointer)
{
    // GLib never dispatches a source again while it is dispatching (it is
    // not recursive), so a main-queue block that spins the loop never runs
    // other main-queue blocks inside itself.
    auto& main = OsMainQueueImpl();
    if (main.takeDrainRequest())
        main.drain(nullptr);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs queueFuncs = { queuePrepare, queueCheck, queueDispatch, nullptr, nullptr, nullptr };

OsRunLoop::Impl* loopImpl = nullptr;

gboolean timerPrepare(GSource*, gint* timeout)
{
    *timeout = -1;
    auto earliest = loopImpl->earliestTimer();
    if (!earliest)
        return FALSE;
    auto now = OsClock::now();
    if (*earliest <= now)
        return TRUE;
    if (!OsClock::isVirtual()) {
        // Under a virtual clock only an advance (which wakes the loop) moves time.
        double ms = std::ceil(double((*earliest - now).count()) / 1e6);
        *timeout = int(std::min(ms, double(std::numeric_limits<int>::max())));
    }
    return FALSE;
}

gboolean timerCheck(GSource*)
{
    auto earliest = loopImpl->earliestTimer();
    return earliest && *earliest <= OsClock::now();
}

gboolean timerDispatch(GSource*, GSourceFunc, gpointer)
{
    loopImpl->fireDueTimers();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs timerFuncs = { timerPrepare, timerCheck, timerDispatch, nullptr, nullptr, nullptr };

void clockMoved(void* context)
{
    g_main_context_wakeup(static_cast<GMainContext*>(context));
}

bool insideMainQueueWork()
{
    for (auto* frame = OsDispatchInternal::t_currentFrame; frame; frame = frame->previous) {
        if (OsDispatchQueueAccess::impl(*frame->queue).isMainBound())
            return true;
    }
    return false;
}

gboolean tick(gpointer)
{
    return G_SOURCE_CONTINUE;
}

} // namespace OsRunLoopDetail

void OsDispatchInternal::wakeMainRunLoop()
{
    g_main_context_wakeup(g_main_context_default());
}

OsRunLoop::OsRunLoop()
    : m_impl(std::make_unique<Impl>())
{
    m_impl->context = g_main_context_default();
    OsRunLoopDetail::loopImpl = m_impl.get();

    m_impl->queueSource = g_source_new(&OsRunLoopDetail::queueFuncs, sizeof(GSource));
    g_source_set_name(m_impl->queueSource, "main dispatch queue");
    g_source_set_priority(m_impl->queueSource, G_PRIORITY_DEFAULT);
    g_source_attach(m_impl->queueSource, m_impl->context);

    m_impl->timerSource = g_source_new(&OsRunLoopDetail::timerFuncs, sizeof(GSource));
    g_source_set_name(m_impl->timerSource, "run loop timers");
    g_source_set_priority(m_impl->timerSource, G_PRIORITY_DEFAULT);
    g_source_attach(m_impl->timerSource, m_impl->context);

    OsClock::addAdvanceObserver(&OsRunLoopDetail::clockMoved, m_impl->context);
}

OsRunLoop& OsRunLoop::main()
{
    static OsRunLoop* loop = [] {
        OsDispatchInternal::recordMainThread();
        return new OsRunLoop;
    }();
    return *loop;
}

void OsRunLoop::run()
{
    if (!OsDispatchInternal::isMainThread()) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "isMainThread", OsMainThreadMessage);
        return;
    }
    m_impl->stopRequested.store(false);
    m_impl->runDepth.fetch_add(1);
    while (!m_impl->stopRequested.load())
        g_main_context_iteration(m_impl->context, TRUE);
    m_impl->runDepth.fetch_sub(1);
    m_impl->stopRequested.store(false);
}

void OsRunLoop::stop()
{
    m_impl->stopRequested.store(true);
    g_main_context_wakeup(m_impl->context);
}

bool OsRunLoop::isRunning() const
{
    return m_impl->runDepth.load() > 0;
}

bool OsRunLoop::runOnce(bool mayBlock)
{
    if (!OsDispatchInternal::isMainThread()) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "isMainThread", OsMainThreadMessage);
        return false;
    }
    return g_main_context_iteration(m_impl->context, mayBlock);
}

bool OsRunLoop::runUntil(std::function<bool()> const& predicate, OsDuration timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!OsDispatchInternal::isMainThread()) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "isMainThread", OsMainThreadMessage);
        while (!predicate()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    if (OsRunLoopDetail::insideMainQueueWork()) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "not inside a main-queue block",
            "runUntil inside a main-queue block runs no main-queue blocks; call it from the test body");
    }
    // A short tick bounds each turn, so a predicate that background threads
    // make true is seen without any source of the loop firing.
    GSource* tick = g_timeout_source_new(2);
    g_source_set_callback(tick, &OsRunLoopDetail::tick, nullptr, nullptr);
    g_source_attach(tick, m_impl->context);
    bool held = false;
    for (;;) {
        if (predicate()) {
            held = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        g_main_context_iteration(m_impl->context, TRUE);
    }
    g_source_destroy(tick);
    g_source_unref(tick);
    return held;
}

OsCancellableRef OsRunLoop::performAfterDelay(OsDuration delay, OsBlock block)
{
    return OsTimer::scheduledTimer(delay, false, [block = std::move(block)](OsTimer&) {
        if (block)
            block();
    });
}

void* OsRunLoop::glibContext() const
{
    return m_impl->context;
}

int64_t OsRunLoop::pendingWork(OsDuration horizon) const
{
    int64_t count = OsMainQueueImpl().mainPendingBlocks();
    auto now = OsClock::now();
    auto limit = OsDispatchInternal::deadlineAfter(now, horizon);
    std::lock_guard lock(m_impl->timersMutex);
    for (auto const& timer : m_impl->timers) {
        // A timer set further ahead than the horizon is a time-out or a
        // distant refresh, not work that is about to be done.
        if (!timer->isValid() || timer->fireDate() > limit)
            continue;
        if (timer->fireDate() <= now || timer->interval() <= horizon)
            ++count;
    }
    return count;
}

void OsRunLoop::Impl::fireDueTimers()
{
    auto now = OsClock::now();
    std::vector<std::shared_ptr<OsTimer>> due;
    {
        std::lock_guard lock(timersMutex);
        for (auto const& timer : timers) {
            if (timer->isValid() && timer->fireDate() <= now)
                due.push_back(timer);
        }
    }
    std::stable_sort(due.begin(), due.end(), [](auto const& a, auto const& b) { return a->fireDate() < b->fireDate(); });
    for (auto const& timer : due) {
        if (!timer->isValid())
            continue; // invalidated by a timer that fired before it
        auto& impl = *timer->m_impl;
        if (impl.repeats) {
            // Missed intervals are skipped, not fired in a burst.
            int64_t interval = impl.interval.count();
            int64_t next = impl.fireDate.load() + interval;
            if (next <= now.time_since_epoch().count()) {
                int64_t behind = now.time_since_epoch().count() - next;
                next += (behind / interval + 1) * interval;
            }
            impl.fireDate.store(next);
            timer->fire();
        } else {
            timer->fire(); // fires once, then invalidates itself
        }
    }
}

// MARK: - OsTimer

namespace OsTimerDetail {
// Repeating timers fire at most this often, so a zero interval cannot hang the loop.
constexpr OsDuration minimumRepeatInterval = std::chrono::microseconds(100);
} // namespace OsTimerDetail

OsTimer::OsTimer()
    : m_impl(std::make_unique<Impl>())
{
}

OsTimer::~OsTimer() = default;

std::shared_ptr<OsTimer> OsTimer::scheduledTimer(OsDuration interval, bool repeats, std::function<void(OsTimer&)> block)
{
    auto timer = std::shared_ptr<OsTimer>(new OsTimer);
    if (interval < OsDuration::zero())
        interval = OsDuration::zero();
    if (repeats && interval < OsTimerDetail::minimumRepeatInterval)
        interval = OsTimerDetail::minimumRepeatInterval;
    timer->m_impl->interval = interval;
    timer->m_impl->repeats = repeats;
    timer->m_impl->block = std::move(block);
    timer->m_impl->fireDate.store(OsDispatchInternal::deadlineAfter(OsClock::now(), interval).time_since_epoch().count());
    OsRunLoop::main().m_impl->addTimer(timer);
    return timer;
}

void OsTimer::invalidate()
{
    if (!m_impl->valid.exchange(false))
        return;
    std::function<void(OsTimer&)> block;
    {
        std::lock_guard lock(m_impl->blockMutex);
        if (m_impl->firing == 0)
            block = std::move(m_impl->block);
    }
    OsRunLoop::main().m_impl->removeTimer(this);
}

bool OsTimer::isValid() const
{
    return m_impl->valid.load();
}

void OsTimer::fire()
{
    if (!isValid())
        return;
    auto keep = sharedAs<OsTimer>();
    std::function<void(OsTimer&)>* block;
    {
        std::lock_guard lock(m_impl->blockMutex);
        ++m_impl->firing;
        block = &m_impl->block;
    }
    if (*block)
        (*block)(*this);
    if (!m_impl->repeats)
        invalidate();
    std::function<void(OsTimer&)> released;
    {
        std::lock_guard lock(m_impl->blockMutex);
        if (--m_impl->firing == 0 && !isValid())
            released = std::move(m_impl->block);
    }
}

OsDuration OsTimer::interval() const
{
    return m_impl->interval;
}

OsTimePoint OsTimer::fireDate() const
{
    return OsTimePoint(OsDuration(m_impl->fireDate.load()));
}
