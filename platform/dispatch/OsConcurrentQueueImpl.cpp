#include "OsDispatchPrivate.h"

namespace OsConcurrentQueueImplDetail {

// Carries one item of a concurrent queue to its target and tells the queue
// when it finished, so barriers and suspension know what is running.
struct ForwardNode final : OsDispatchInternal::Node {
    ForwardNode(Node* i, OsConcurrentQueueImpl* q, OsDispatchQueueRef k, bool b)
        : Node(Kind::Forward), inner(i), queue(q), keep(std::move(k)), barrier(b)
    {
    }

    void invoke() override
    {
        {
            OsDispatchInternal::FrameScope frame(keep.get());
            OsDispatchInternal::RankScope rank(keep->qos());
            inner->invoke();
        }
        auto* q = queue;
        bool b = barrier;
        auto k = std::move(keep);
        delete this;
        q->itemFinished(b);
    }

    void discard() override
    {
        inner->discard();
        delete this;
    }

    Node* inner;
    OsConcurrentQueueImpl* queue;
    OsDispatchQueueRef keep;
    bool barrier;
};

} // namespace OsConcurrentQueueImplDetail

OsConcurrentQueueImpl::OsConcurrentQueueImpl(OsDispatchQueue* owner, std::string label, OsQoSClass qos)
    : Impl(owner, std::move(label), qos, OsDispatchQueue::Kind::Concurrent)
{
}

OsConcurrentQueueImpl::~OsConcurrentQueueImpl()
{
    for (size_t i = m_pendingHead; i < m_pending.size(); ++i) {
        if (m_pending[i].node)
            m_pending[i].node->discard();
    }
}

bool OsConcurrentQueueImpl::mayStartLocked(bool barrier) const
{
    return barrier ? m_running == 0 : !m_barrierRunning;
}

bool OsConcurrentQueueImpl::hasQueuedWork() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingHead < m_pending.size();
}

void OsConcurrentQueueImpl::enqueue(OsDispatchInternal::Node* node, bool barrier, int)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back({ node, nullptr, barrier });
    }
    pump();
}

void OsConcurrentQueueImpl::pump()
{
    // Items are handed on under the lock, so two pumps (a producer's and a
    // finishing item's) never swap the order in which items reach the target.
    std::lock_guard lock(m_mutex);
    while (m_suspendCount.load() == 0 && m_pendingHead < m_pending.size()) {
        Pending item = m_pending[m_pendingHead];
        if (!mayStartLocked(item.barrier))
            return;
        if (++m_pendingHead == m_pending.size()) {
            m_pending.clear();
            m_pendingHead = 0;
        } else if (m_pendingHead >= 64 && m_pendingHead * 2 >= m_pending.size()) {
            m_pending.erase(m_pending.begin(), m_pending.begin() + ptrdiff_t(m_pendingHead));
            m_pendingHead = 0;
        }
        ++m_running;
        if (item.barrier)
            m_barrierRunning = true;
        forward(item);
    }
}

void OsConcurrentQueueImpl::forward(Pending const& item)
{
    if (item.sync) {
        item.sync->hold(this, item.barrier);
        target()->syncAcquire(*item.sync);
        return;
    }
    auto* node = new OsConcurrentQueueImplDetail::ForwardNode(item.node, this, m_owner->sharedAs<OsDispatchQueue>(), item.barrier);
    target()->enqueue(node, false, effectiveRank());
}

void OsConcurrentQueueImpl::itemFinished(bool barrier)
{
    {
        std::lock_guard lock(m_mutex);
        --m_running;
        if (barrier)
            m_barrierRunning = false;
    }
    pump();
}

void OsConcurrentQueueImpl::syncAcquire(OsDispatchInternal::SyncRequest& request)
{
    bool acquired = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_suspendCount.load() == 0 && m_pendingHead == m_pending.size() && mayStartLocked(request.barrier)) {
            ++m_running;
            if (request.barrier)
                m_barrierRunning = true;
            acquired = true;
        } else {
            request.ensureState();
            m_pending.push_back({ nullptr, &request, request.barrier });
        }
    }
    if (acquired) {
        request.hold(this, request.barrier);
        target()->syncAcquire(request);
    }
}

void OsConcurrentQueueImpl::syncRelease(bool barrier)
{
    itemFinished(barrier);
}
