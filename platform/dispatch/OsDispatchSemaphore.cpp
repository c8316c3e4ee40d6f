#include "OsDispatch.h"

#include "OsDispatchWait.h"

struct OsDispatchSemaphore::Impl {
    explicit Impl(int64_t v) : value(v) { }
    // Negative: the number of waiters.
    std::atomic<int64_t> value;
    std::mutex mutex;
    std::condition_variable condition;
    int64_t wakeups { 0 };
};

OsDispatchSemaphore::OsDispatchSemaphore(int64_t value)
    : m_impl(std::make_unique<Impl>(value))
{
}

std::shared_ptr<OsDispatchSemaphore> OsDispatchSemaphore::create(int64_t value)
{
    return std::shared_ptr<OsDispatchSemaphore>(new OsDispatchSemaphore(value < 0 ? 0 : value));
}

bool OsDispatchSemaphore::signal()
{
    if (m_impl->value.fetch_add(1) >= 0)
        return false;
    std::lock_guard lock(m_impl->mutex);
    ++m_impl->wakeups;
    m_impl->condition.notify_one();
    return true;
}

bool OsDispatchSemaphore::wait(OsDispatchTimeout timeout)
{
    if (m_impl->value.fetch_sub(1) > 0)
        return true;
    OsBlockingScope blocking;
    std::unique_lock lock(m_impl->mutex);
    if (OsDispatchWaitOnClock(lock, m_impl->condition, timeout, [&] { return m_impl->wakeups > 0; })) {
        --m_impl->wakeups;
        return true;
    }
    // Timed out: withdraw as a waiter, unless a signal already counted on us.
    int64_t value = m_impl->value.load();
    while (value < 0) {
        if (m_impl->value.compare_exchange_weak(value, value + 1))
            return false;
    }
    m_impl->condition.wait(lock, [&] { return m_impl->wakeups > 0; });
    --m_impl->wakeups;
    return true;
}
