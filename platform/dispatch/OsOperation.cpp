#include "OsOperationPrivate.h"

#include "OsLog.h"

#include <algorithm>

namespace OsOperationDetail {

void announce(OsOperation& op, OsOperation::Impl& impl, char const* key)
{
    std::vector<OsOperation::StateObserver> observers;
    {
        std::lock_guard lock(impl.mutex);
        if (impl.observers.empty())
            return;
        observers.reserve(impl.observers.size());
        for (auto const& [token, observer] : impl.observers)
            observers.push_back(observer);
    }
    std::string name(key);
    for (auto const& observer : observers)
        observer(op, name);
}

} // namespace OsOperationDetail

OsOperation::OsOperation()
    : m_impl(std::make_unique<Impl>())
{
}

OsOperation::~OsOperation() = default;

std::shared_ptr<OsOperation> OsOperation::create()
{
    return std::shared_ptr<OsOperation>(new OsOperation);
}

void OsOperation::start()
{
    bool byQueue;
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->started || m_impl->executing || m_impl->finished) {
            OsReportAssertionFailure(__FILE__, __LINE__, __func__, "!started",
                "operation \"" + m_impl->name + "\" was started more than once");
            return;
        }
        m_impl->started = true;
        byQueue = m_impl->startedByQueue;
    }
    if (!byQueue && !isReady()) {
        {
            std::lock_guard lock(m_impl->mutex);
            m_impl->started = false;
        }
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "isReady()",
            "operation \"" + name() + "\" was started before its dependencies finished");
        return;
    }
    if (isCancelled()) {
        // Cancelled before it began: it finishes without doing its work.
        setFinished(true);
        return;
    }
    setExecuting(true);
    main();
    setFinished(true);
}

void OsOperation::cancel()
{
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->cancelled || m_impl->finished)
            return;
        m_impl->cancelled = true;
    }
    OsOperationDetail::announce(*this, *m_impl, "isCancelled");
    // A cancelled operation is ready: it no longer waits for its dependencies.
    OsOperationAccess::readinessMayHaveChanged(*this);
}

bool OsOperation::isCancelled() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->cancelled;
}

bool OsOperation::isExecuting() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->executing;
}

bool OsOperation::isFinished() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->finished;
}

bool OsOperation::isReady() const
{
    std::vector<OsOperationRef> dependencies;
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->cancelled)
            return true;
        dependencies = m_impl->dependencies;
    }
    // Read outside our lock: two operations may (wrongly) depend on each other.
    return std::all_of(dependencies.begin(), dependencies.end(), [](auto const& d) { return d->isFinished(); });
}

void OsOperationAccess::readinessMayHaveChanged(OsOperation& op)
{
    bool ready = op.isReady();
    bool changed;
    std::shared_ptr<OsOperationQueue::Impl> queue;
    {
        std::lock_guard lock(op.m_impl->mutex);
        changed = ready != op.m_impl->lastReady;
        op.m_impl->lastReady = ready;
        queue = op.m_impl->queue.lock();
    }
    if (changed)
        OsOperationDetail::announce(op, *op.m_impl, "isReady");
    if (ready && queue)
        queue->schedule();
}

void OsOperation::addDependency(std::shared_ptr<OsOperation> const& dependency)
{
    if (!dependency)
        return;
    if (dependency.get() == this) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "dependency != this",
            "an operation cannot depend on itself");
        return;
    }
    {
        std::lock_guard lock(m_impl->mutex);
        if (std::find(m_impl->dependencies.begin(), m_impl->dependencies.end(), dependency) != m_impl->dependencies.end())
            return;
        m_impl->dependencies.push_back(dependency);
    }
    {
        std::lock_guard lock(dependency->m_impl->mutex);
        dependency->m_impl->dependents.push_back(weakAs<OsOperation>());
    }
    OsOperationAccess::readinessMayHaveChanged(*this);
}

void OsOperation::removeDependency(std::shared_ptr<OsOperation> const& dependency)
{
    if (!dependency)
        return;
    {
        std::lock_guard lock(m_impl->mutex);
        std::erase(m_impl->dependencies, dependency);
    }
    {
        std::lock_guard lock(dependency->m_impl->mutex);
        std::erase_if(dependency->m_impl->dependents, [this](auto const& weak) {
            auto strong = weak.lock();
            return !strong || strong.get() == this;
        });
    }
    OsOperationAccess::readinessMayHaveChanged(*this);
}

std::vector<std::shared_ptr<OsOperation>> OsOperation::dependencies() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->dependencies;
}

OsOperationQueuePriority OsOperation::queuePriority() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->priority;
}

void OsOperation::setQueuePriority(OsOperationQueuePriority priority)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->priority = priority;
}

OsQoSClass OsOperation::qualityOfService() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->qos;
}

void OsOperation::setQualityOfService(OsQoSClass qos)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->qos = qos;
}

std::string OsOperation::name() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->name;
}

void OsOperation::setName(std::string name)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->name = std::move(name);
}

void OsOperation::setCompletionBlock(OsBlock block)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->completion = std::move(block);
}

void OsOperation::waitUntilFinished()
{
    OsBlockingScope blocking;
    std::unique_lock lock(m_impl->mutex);
    m_impl->finishedCondition.wait(lock, [this] { return m_impl->finished; });
}

uint64_t OsOperation::addStateObserver(StateObserver observer)
{
    std::lock_guard lock(m_impl->mutex);
    uint64_t token = m_impl->nextObserverToken++;
    m_impl->observers.emplace(token, std::move(observer));
    return token;
}

void OsOperation::removeStateObserver(uint64_t token)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->observers.erase(token);
}

void OsOperation::setExecuting(bool executing)
{
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->executing == executing || (executing && m_impl->finished))
            return;
        m_impl->executing = executing;
        m_impl->started = true;
    }
    OsOperationDetail::announce(*this, *m_impl, "isExecuting");
}

void OsOperation::setFinished(bool finished)
{
    if (!finished)
        return; // a finished operation stays finished
    bool wasExecuting;
    OsBlock completion;
    std::shared_ptr<OsOperationQueue::Impl> queue;
    std::vector<std::weak_ptr<OsOperation>> dependents;
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->finished)
            return;
        wasExecuting = m_impl->executing;
        m_impl->executing = false;
        m_impl->finished = true;
        m_impl->started = true;
        completion = std::move(m_impl->completion);
        queue = m_impl->queue.lock();
        dependents = m_impl->dependents;
        m_impl->finishedCondition.notify_all();
    }
    auto keep = weak_from_this().lock();
    if (wasExecuting)
        OsOperationDetail::announce(*this, *m_impl, "isExecuting");
    OsOperationDetail::announce(*this, *m_impl, "isFinished");
    if (queue)
        queue->operationFinished(this);
    for (auto const& weak : dependents) {
        if (auto dependent = weak.lock())
            OsOperationAccess::readinessMayHaveChanged(*dependent);
    }
    if (completion) {
        // Off the finishing thread, which may hold locks of its own.
        auto qos = qualityOfService();
        OsDispatchQueue::global(qos == OsQoSClass::Unspecified ? OsQoSClass::Default : qos)->async(std::move(completion));
    }
}

// MARK: - OsBlockOperation

std::shared_ptr<OsBlockOperation> OsBlockOperation::create(OsBlock block)
{
    auto op = std::shared_ptr<OsBlockOperation>(new OsBlockOperation);
    if (block)
        op->m_blocks.push_back(std::move(block));
    return op;
}

void OsBlockOperation::addExecutionBlock(OsBlock block)
{
    if (isExecuting() || isFinished()) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "!isExecuting() && !isFinished()",
            "blocks cannot be added to an operation that started");
        return;
    }
    std::lock_guard lock(m_blocksMutex);
    m_blocks.push_back(std::move(block));
}

void OsBlockOperation::main()
{
    // An operation runs once; later additions are refused once it started.
    std::vector<OsBlock> blocks;
    {
        std::lock_guard lock(m_blocksMutex);
        blocks = std::move(m_blocks);
    }
    for (auto const& block : blocks) {
        if (block)
            block();
    }
}
