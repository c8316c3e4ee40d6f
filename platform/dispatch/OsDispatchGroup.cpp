#include "OsDispatch.h"

#include "OsDispatchWait.h"
#include "OsLog.h"

#include <utility>
#include <vector>

struct OsDispatchGroup::Impl {
    std::mutex mutex;
    std::condition_variable condition;
    int64_t count { 0 };
    // Bumped each time the group empties, so a waiter returns even when new
    // work entered again before it woke.
    uint64_t generation { 0 };
    std::vector<std::pair<OsDispatchQueueRef, OsBlock>> notifications;

    void leave()
    {
        std::vector<std::pair<OsDispatchQueueRef, OsBlock>> due;
        {
            std::lock_guard lock(mutex);
            if (count <= 0)
                OS_FATAL("unbalanced OsDispatchGroup::leave(): more leaves than enters");
            if (--count > 0)
                return;
            ++generation;
            due.swap(notifications);
            condition.notify_all();
        }
        for (auto& [queue, block] : due)
            queue->async(std::move(block));
    }
};

OsDispatchGroup::OsDispatchGroup()
    : m_impl(std::make_shared<Impl>())
{
}

std::shared_ptr<OsDispatchGroup> OsDispatchGroup::create()
{
    return std::shared_ptr<OsDispatchGroup>(new OsDispatchGroup);
}

void OsDispatchGroup::enter()
{
    std::lock_guard lock(m_impl->mutex);
    ++m_impl->count;
}

void OsDispatchGroup::leave()
{
    m_impl->leave();
}

bool OsDispatchGroup::wait(OsDispatchTimeout timeout)
{
    OsBlockingScope blocking;
    std::unique_lock lock(m_impl->mutex);
    uint64_t generation = m_impl->generation;
    return OsDispatchWaitOnClock(lock, m_impl->condition, timeout,
        [&] { return m_impl->count == 0 || m_impl->generation != generation; });
}

void OsDispatchGroup::notify(OsDispatchQueueRef queue, OsBlock block)
{
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->count > 0) {
            m_impl->notifications.emplace_back(std::move(queue), std::move(block));
            return;
        }
    }
    queue->async(std::move(block));
}

void OsDispatchGroup::async(OsDispatchQueueRef queue, OsBlock block)
{
    enter();
    queue->async([impl = m_impl, block = std::move(block)] {
        if (block)
            block();
        impl->leave();
    });
}
