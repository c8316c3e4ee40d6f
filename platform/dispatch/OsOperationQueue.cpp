#include "OsOperationPrivate.h"

#include "OsLog.h"

#include <algorithm>
#include <limits>

namespace OsOperationQueueDetail {

thread_local OsOperationQueue::Impl* t_currentQueue = nullptr;

class CurrentQueueScope {
public:
    explicit CurrentQueueScope(OsOperationQueue::Impl* queue) : m_previous(t_currentQueue) { t_currentQueue = queue; }
    ~CurrentQueueScope() { t_currentQueue = m_previous; }

private:
    OsOperationQueue::Impl* m_previous;
};

} // namespace OsOperationQueueDetail

// MARK: - Scheduling

void OsOperationQueue::Impl::schedule()
{
    std::vector<OsOperationRef> toStart;
    {
        std::lock_guard lock(mutex);
        if (suspended)
            return;
        int64_t limit = maxConcurrent < 0 ? std::numeric_limits<int64_t>::max() : maxConcurrent;
        if (running >= limit)
            return;
        std::vector<OsOperationRef> candidates;
        for (auto const& op : operations) {
            if (!OsOperationAccess::impl(*op).dispatched && op->isReady())
                candidates.push_back(op);
        }
        // Higher priority first; the order added among equals.
        std::stable_sort(candidates.begin(), candidates.end(),
            [](auto const& a, auto const& b) { return int(a->queuePriority()) > int(b->queuePriority()); });
        for (auto const& op : candidates) {
            if (running >= limit)
                break;
            OsOperationAccess::impl(*op).dispatched = true;
            ++running;
            toStart.push_back(op);
        }
    }
    for (auto const& op : toStart)
        submit(op);
}

void OsOperationQueue::Impl::submit(OsOperationRef const& op)
{
    OsDispatchQueueRef queue;
    {
        std::lock_guard lock(mutex);
        queue = underlying;
    }
    if (!queue) {
        auto qos = op->qualityOfService();
        if (qos == OsQoSClass::Unspecified)
            qos = this->qos;
        queue = OsDispatchQueue::global(qos == OsQoSClass::Unspecified ? OsQoSClass::Default : qos);
    }
    queue->async([self = shared_from_this(), op] {
        OsOperationQueueDetail::CurrentQueueScope scope(self.get());
        {
            std::lock_guard lock(OsOperationAccess::impl(*op).mutex);
            OsOperationAccess::impl(*op).startedByQueue = true;
        }
        op->start();
    });
}

void OsOperationQueue::Impl::operationFinished(OsOperation* op)
{
    std::shared_ptr<Impl> releasing; // may be the last reference: dies outside the lock
    {
        std::lock_guard lock(mutex);
        auto it = std::find_if(operations.begin(), operations.end(), [op](auto const& o) { return o.get() == op; });
        if (it == operations.end())
            return;
        if (OsOperationAccess::impl(**it).dispatched)
            --running;
        operations.erase(it);
        if (pendingBarrier.get() == op)
            pendingBarrier = nullptr;
        if (operations.empty()) {
            allFinished.notify_all();
            releasing = std::move(selfWhileBusy);
        }
    }
    if (!releasing)
        schedule();
}

// MARK: - OsOperationQueue

OsOperationQueue::OsOperationQueue()
    : m_impl(std::make_shared<Impl>())
{
}

OsOperationQueue::~OsOperationQueue() = default;

std::shared_ptr<OsOperationQueue> OsOperationQueue::create(std::string name)
{
    auto queue = std::shared_ptr<OsOperationQueue>(new OsOperationQueue);
    queue->m_impl->name = std::move(name);
    queue->m_impl->owner = queue;
    return queue;
}

std::shared_ptr<OsOperationQueue> OsOperationQueue::mainQueue()
{
    static auto* queue = [] {
        auto q = std::shared_ptr<OsOperationQueue>(new OsOperationQueue);
        q->m_impl->name = "main";
        q->m_impl->isMain = true;
        q->m_impl->maxConcurrent = 1;
        q->m_impl->qos = OsQoSClass::UserInteractive;
        q->m_impl->underlying = OsDispatchQueue::main();
        q->m_impl->owner = q;
        return new std::shared_ptr<OsOperationQueue>(std::move(q));
    }();
    return *queue;
}

std::shared_ptr<OsOperationQueue> OsOperationQueue::currentQueue()
{
    if (auto* impl = OsOperationQueueDetail::t_currentQueue)
        return impl->owner.lock();
    if (OsDispatchQueue::isMainThread())
        return mainQueue();
    return nullptr;
}

void OsOperationQueue::addOperation(OsOperationRef op)
{
    if (!op)
        return;
    auto& opImpl = OsOperationAccess::impl(*op);
    {
        std::lock_guard lock(opImpl.mutex);
        if (!opImpl.queue.expired() || opImpl.started || opImpl.finished) {
            OsReportAssertionFailure(__FILE__, __LINE__, __func__, "operation not yet queued or started",
                "operation \"" + opImpl.name + "\" is already in a queue or has started");
            return;
        }
        opImpl.queue = m_impl;
    }
    OsOperationRef barrier;
    {
        std::lock_guard lock(m_impl->mutex);
        barrier = m_impl->pendingBarrier;
    }
    if (barrier)
        op->addDependency(barrier);
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->operations.push_back(op);
        if (!m_impl->selfWhileBusy)
            m_impl->selfWhileBusy = m_impl;
    }
    m_impl->schedule();
}

void OsOperationQueue::addOperations(std::vector<OsOperationRef> ops, bool waitUntilFinished)
{
    for (auto const& op : ops)
        addOperation(op);
    if (!waitUntilFinished)
        return;
    for (auto const& op : ops) {
        if (op)
            op->waitUntilFinished();
    }
}

void OsOperationQueue::addOperationWithBlock(OsBlock block)
{
    addOperation(OsBlockOperation::create(std::move(block)));
}

void OsOperationQueue::addBarrierBlock(OsBlock block)
{
    auto barrier = OsBlockOperation::create(std::move(block));
    OsOperationAccess::impl(*barrier).isQueueBarrier = true;
    std::vector<OsOperationRef> earlier;
    {
        std::lock_guard lock(m_impl->mutex);
        earlier = m_impl->operations;
    }
    for (auto const& op : earlier)
        barrier->addDependency(op);
    addOperation(barrier);
    std::lock_guard lock(m_impl->mutex);
    if (!barrier->isFinished())
        m_impl->pendingBarrier = barrier;
}

void OsOperationQueue::cancelAllOperations()
{
    std::vector<OsOperationRef> ops;
    {
        std::lock_guard lock(m_impl->mutex);
        ops = m_impl->operations;
    }
    for (auto const& op : ops) {
        // Barriers keep their place: what follows them must still wait.
        if (!OsOperationAccess::impl(*op).isQueueBarrier)
            op->cancel();
    }
}

void OsOperationQueue::waitUntilAllOperationsAreFinished()
{
    if (OsOperationQueueDetail::t_currentQueue == m_impl.get()) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "not waiting from inside the queue",
            "waiting for queue \"" + name() + "\" from one of its own operations never ends");
    }
    OsBlockingScope blocking;
    std::unique_lock lock(m_impl->mutex);
    m_impl->allFinished.wait(lock, [this] { return m_impl->operations.empty(); });
}

int64_t OsOperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->maxConcurrent;
}

void OsOperationQueue::setMaxConcurrentOperationCount(int64_t count)
{
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->isMain)
            return; // the main queue runs one operation at a time
        m_impl->maxConcurrent = count < 0 ? defaultMaxConcurrentOperationCount : count;
    }
    m_impl->schedule();
}

bool OsOperationQueue::isSuspended() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->suspended;
}

void OsOperationQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->suspended = suspended;
    }
    if (!suspended)
        m_impl->schedule();
}

OsQoSClass OsOperationQueue::qualityOfService() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->qos;
}

void OsOperationQueue::setQualityOfService(OsQoSClass qos)
{
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->isMain)
        m_impl->qos = qos;
}

std::string OsOperationQueue::name() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->name;
}

void OsOperationQueue::setName(std::string name)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->name = std::move(name);
}

OsDispatchQueueRef OsOperationQueue::underlyingQueue() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->underlying;
}

void OsOperationQueue::setUnderlyingQueue(OsDispatchQueueRef queue)
{
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->isMain || !m_impl->operations.empty()) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "operationCount == 0 && !isMainQueue",
            "the underlying queue can only change on an empty queue that is not the main queue");
        return;
    }
    m_impl->underlying = std::move(queue);
}

int64_t OsOperationQueue::operationCount() const
{
    std::lock_guard lock(m_impl->mutex);
    return int64_t(m_impl->operations.size());
}

std::vector<OsOperationRef> OsOperationQueue::operations() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->operations;
}
