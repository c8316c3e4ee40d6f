#include "OsPublisherScheduler.h"

#include "OsRunLoop.h"

#include <mutex>

namespace OsPublisherSchedulerDetail {
// The block of a delayed call, released as soon as the call is cancelled so
// that what it captured does not live until the deadline.
struct Slot {
    std::mutex lock;
    OsBlock block;

    OsBlock take()
    {
        std::lock_guard<std::mutex> guard(lock);
        OsBlock taken = std::move(block);
        block = nullptr;
        return taken;
    }
};
} // namespace OsPublisherSchedulerDetail

OsPublisherScheduler::OsPublisherScheduler(OsDispatchQueueRef queue)
    : m_queue(std::move(queue))
{
}

OsPublisherScheduler::OsPublisherScheduler(OsRunLoop& runLoop)
    : m_runLoop(&runLoop)
{
}

void OsPublisherScheduler::schedule(OsBlock block) const
{
    if (m_queue)
        m_queue->async(std::move(block));
    else
        OsDispatchQueue::main()->async(std::move(block));
}

OsAnyCancellable OsPublisherScheduler::scheduleAfter(OsDuration delay, OsBlock block) const
{
    auto slot = std::make_shared<OsPublisherSchedulerDetail::Slot>();
    slot->block = std::move(block);
    auto fire = [slot] {
        if (auto block = slot->take())
            block();
    };
    if (m_queue) {
        m_queue->after(delay, fire);
        return OsAnyCancellable([slot] { slot->take(); });
    }
    OsCancellableRef timer = m_runLoop->performAfterDelay(delay, fire);
    return OsAnyCancellable([slot, timer] {
        if (timer)
            timer->cancel();
        slot->take();
    });
}
