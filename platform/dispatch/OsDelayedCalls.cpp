#include "OsDelayedCalls.h"

#include "OsDispatchPrivate.h"

#include <algorithm>
#include <new>
#include <pthread.h>
#include <thread>

namespace OsDelayedCallsDetail {

std::once_flag startOnce;

} // namespace OsDelayedCallsDetail

OsDelayedCalls& OsDelayedCalls::shared()
{
    // Never destroyed: its thread lives until the process ends.
    static OsDelayedCalls* instance = new OsDelayedCalls;
    return *instance;
}

void OsDelayedCalls::add(OsDispatchQueueRef queue, OsDuration delay, OsBlock block)
{
    std::call_once(OsDelayedCallsDetail::startOnce, [this] {
        OsClock::addAdvanceObserver(&OsDelayedCalls::clockMoved, this);
        // A child forked without exec has no waiting thread: it starts
        // another. The heap's lock is held across fork, so the child gets it
        // whole.
        pthread_atfork([] { shared().m_mutex.lock(); }, [] { shared().m_mutex.unlock(); },
            [] {
                auto& self = shared();
                new (&self.m_condition) std::condition_variable;
                new (&self.m_submitMutex) std::mutex;
                self.m_threadRunning = false;
                self.m_mutex.unlock();
            });
    });
    if (delay < OsDuration::zero())
        delay = OsDuration::zero();
    auto due = OsDispatchInternal::deadlineAfter(OsClock::now(), delay);
    {
        std::lock_guard lock(m_mutex);
        m_heap.push_back(Entry { due, delay, m_sequence++, std::move(queue), std::move(block) });
        std::push_heap(m_heap.begin(), m_heap.end(), Later {});
        if (!m_threadRunning) {
            m_threadRunning = true;
            std::thread([this] { threadMain(); }).detach();
        }
    }
    m_condition.notify_all();
}

int64_t OsDelayedCalls::count(std::optional<OsTimePoint>* earliest, std::optional<OsDuration> scheduledWithin)
{
    std::lock_guard lock(m_mutex);
    if (!scheduledWithin) {
        if (earliest)
            *earliest = m_heap.empty() ? std::nullopt : std::optional<OsTimePoint>(m_heap.front().due);
        return int64_t(m_heap.size());
    }
    int64_t count = 0;
    std::optional<OsTimePoint> first;
    auto now = OsClock::now();
    for (auto const& entry : m_heap) {
        if (entry.delay > *scheduledWithin && entry.due > now)
            continue;
        ++count;
        if (!first || entry.due < *first)
            first = entry.due;
    }
    if (earliest)
        *earliest = first;
    return count;
}

void OsDelayedCalls::submitDue()
{
    std::lock_guard submitting(m_submitMutex);
    std::vector<Entry> due;
    {
        std::lock_guard lock(m_mutex);
        auto now = OsClock::now();
        while (!m_heap.empty() && m_heap.front().due <= now) {
            std::pop_heap(m_heap.begin(), m_heap.end(), Later {});
            due.push_back(std::move(m_heap.back()));
            m_heap.pop_back();
        }
    }
    for (auto& entry : due)
        entry.queue->async(std::move(entry.block));
}

void OsDelayedCalls::clockMoved(void* context)
{
    auto* self = static_cast<OsDelayedCalls*>(context);
    self->submitDue();
    // Taking the lock orders the notification after a waiter's check of the
    // clock mode, so a switch back to real time is never missed.
    { std::lock_guard lock(self->m_mutex); }
    self->m_condition.notify_all();
}

void OsDelayedCalls::threadMain()
{
    pthread_setname_np(pthread_self(), "folira-timers");
    for (;;) {
        submitDue();
        std::unique_lock lock(m_mutex);
        if (m_heap.empty()) {
            m_condition.wait(lock);
            continue;
        }
        auto due = m_heap.front().due;
        if (OsClock::isVirtual()) {
            // Only advances (which notify) and new calls move a virtual deadline.
            if (due > OsClock::now())
                m_condition.wait(lock);
            continue;
        }
        if (due > OsClock::now())
            m_condition.wait_until(lock, due);
    }
}
