#include "GZCoalescingCallBlock.h"

std::shared_ptr<GZCoalescingCallBlock> GZCoalescingCallBlock::create(std::string description, NotifyBlock notifyBlock,
    OsDispatchQueueRef queue)
{
    auto block = std::shared_ptr<GZCoalescingCallBlock>(new GZCoalescingCallBlock);
    block->m_description = std::move(description);
    block->m_notifyBlock = std::move(notifyBlock);
    block->m_queue = queue ? queue : OsDispatchQueue::createSerial("com.kestrane.Gizkit.coalescing." + block->m_description);
    return block;
}

double GZCoalescingCallBlock::coalescingDelay() const
{
    std::lock_guard lock(m_lock);
    return m_delay;
}

void GZCoalescingCallBlock::setCoalescingDelay(double seconds)
{
    std::lock_guard lock(m_lock);
    m_delay = seconds < 0 ? 0 : seconds;
}

void GZCoalescingCallBlock::signalWithCompletion(Completion completion)
{
    double delay;
    {
        std::lock_guard lock(m_lock);
        if (completion)
            m_waiting.push_back(std::move(completion));
        if (m_scheduled)
            return;
        m_scheduled = true;
        delay = m_delay;
    }
    m_queue->after(OsSeconds(delay), [weak = weakAs<GZCoalescingCallBlock>()] {
        if (auto self = weak.lock())
            self->fire();
    });
}

void GZCoalescingCallBlock::fire()
{
    std::vector<Completion> waiting;
    {
        std::lock_guard lock(m_lock);
        m_scheduled = false;
        waiting.swap(m_waiting);
    }
    auto done = [waiting = std::move(waiting)] {
        for (auto const& completion : waiting)
            completion();
    };
    if (m_notifyBlock)
        m_notifyBlock(done);
    else
        done();
}
