#include "OsDispatchPrivate.h"

#include "OsDelayedCalls.h"
#include "OsLog.h"
#include "OsRunLoop.h"
#include "OsWorkerPool.h"

#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

thread_local OsDispatchInternal::Frame* OsDispatchInternal::t_currentFrame = nullptr;
thread_local int8_t OsDispatchInternal::t_currentRank = -1;

namespace OsDispatchQueueDetail {

std::atomic<pid_t> mainThreadID { 0 };
thread_local pid_t t_threadID = 0;

// In a child forked without exec, the forking thread has a new id; when it
// was the main thread, it stays the main thread.
void resetThreadIDAfterFork()
{
    pid_t self = gettid();
    if (t_threadID && t_threadID == mainThreadID.load())
        mainThreadID.store(self);
    t_threadID = self;
}

inline pid_t currentThreadID()
{
    if (!t_threadID) [[unlikely]] {
        static std::once_flag once;
        std::call_once(once, [] { pthread_atfork(nullptr, nullptr, &resetThreadIDAfterFork); });
        t_threadID = gettid();
    }
    return t_threadID;
}

// Every serial queue in the target chains of the work running on this thread:
// those this thread holds.
bool threadHolds(OsDispatchQueue::Impl const* queue)
{
    for (auto* frame = OsDispatchInternal::t_currentFrame; frame; frame = frame->previous) {
        for (auto* held = &OsDispatchQueueAccess::impl(*frame->queue); held; held = held->target()) {
            if (held == queue && held->isExclusive())
                return true;
        }
    }
    return false;
}

OsDispatchQueueRef makeGlobal(OsQoSClass qos)
{
    char const* names[] = { "background", "utility", "default", "user-initiated", "user-interactive" };
    int rank = OsDispatchInternal::rankOfQoS(qos);
    if (rank < 0)
        rank = OsDispatchInternal::DefaultQoSRank;
    auto impl = std::make_unique<OsRootQueueImpl>(nullptr, std::string("platform.global.") + names[rank],
        OsDispatchInternal::qosOfRank(rank), rank);
    impl->m_immortal = true;
    return OsDispatchQueueAccess::make(std::move(impl));
}

OsLog const& log()
{
    static OsLog const* instance = new OsLog("com.kestrane.Folira.platform", "Dispatch");
    return *instance;
}

} // namespace OsDispatchQueueDetail

// MARK: - Quality of service

int OsDispatchInternal::rankOfQoS(OsQoSClass qos)
{
    switch (qos) {
    case OsQoSClass::UserInteractive:
        return 4;
    case OsQoSClass::UserInitiated:
        return 3;
    case OsQoSClass::Default:
        return 2;
    case OsQoSClass::Utility:
        return 1;
    case OsQoSClass::Background:
        return 0;
    case OsQoSClass::Unspecified:
        return -1;
    }
    // Raw values from outside that match no class: the nearest class below.
    auto raw = uint32_t(qos);
    if (raw > 0x21)
        return 4;
    if (raw > 0x19)
        return 3;
    if (raw > 0x15)
        return 2;
    if (raw > 0x11)
        return 1;
    return raw > 0 ? 0 : -1;
}

OsQoSClass OsDispatchInternal::qosOfRank(int rank)
{
    static constexpr OsQoSClass classes[] = { OsQoSClass::Background, OsQoSClass::Utility, OsQoSClass::Default,
        OsQoSClass::UserInitiated, OsQoSClass::UserInteractive };
    return rank >= 0 && rank < QoSRankCount ? classes[rank] : OsQoSClass::Unspecified;
}

char const* OsQoSClassName(OsQoSClass qos)
{
    switch (qos) {
    case OsQoSClass::UserInteractive:
        return "user-interactive";
    case OsQoSClass::UserInitiated:
        return "user-initiated";
    case OsQoSClass::Default:
        return "default";
    case OsQoSClass::Utility:
        return "utility";
    case OsQoSClass::Background:
        return "background";
    case OsQoSClass::Unspecified:
        return "unspecified";
    }
    return "unknown";
}

// MARK: - Main thread

void OsDispatchInternal::recordMainThread()
{
    pid_t expected = 0;
    OsDispatchQueueDetail::mainThreadID.compare_exchange_strong(expected, OsDispatchQueueDetail::currentThreadID());
}

bool OsDispatchInternal::isMainThread()
{
    pid_t main = OsDispatchQueueDetail::mainThreadID.load(std::memory_order_relaxed);
    pid_t self = OsDispatchQueueDetail::currentThreadID();
    // Before anything named a main thread, the process's first thread is it.
    return main ? self == main : self == getpid();
}

// MARK: - Queue base

OsDispatchQueue::Impl::Impl(OsDispatchQueue* owner, std::string label, OsQoSClass qos, Kind kind)
    : m_owner(owner)
    , m_label(std::move(label))
    , m_qos(qos)
    , m_kind(kind)
{
}

OsDispatchQueue::Impl::~Impl() = default;

bool OsDispatchQueue::Impl::isMainBound() const
{
    for (auto* q = this; q; q = q->target()) {
        if (q->isMainQueue())
            return true;
    }
    return false;
}

int OsDispatchQueue::Impl::effectiveRank() const
{
    for (auto* q = this; q; q = q->target()) {
        int rank = OsDispatchInternal::rankOfQoS(q->m_qos);
        if (rank >= 0)
            return rank;
    }
    return OsDispatchInternal::DefaultQoSRank;
}

void OsDispatchQueue::Impl::asyncBlock(OsBlock&& block, bool barrier)
{
    // Serial queues (the main queue among them) keep blocks in place; other
    // queues pass a node along to their target.
    if (m_kind == Kind::Serial)
        return static_cast<OsSerialQueueImpl*>(this)->pushBlock(std::move(block));
    OsDispatchInternal::activityBlockEnqueued();
    enqueue(new OsDispatchInternal::BlockNode(std::move(block), m_owner), barrier, -1);
}

OsDispatchQueueRef OsDispatchQueueAccess::make(std::unique_ptr<OsDispatchQueue::Impl> impl)
{
    auto queue = std::shared_ptr<OsDispatchQueue>(new OsDispatchQueue);
    impl->m_owner = queue.get();
    queue->m_impl = std::move(impl);
    return queue;
}

void OsDispatchQueueAccess::attach(OsDispatchQueue& queue, std::unique_ptr<OsDispatchQueue::Impl> impl)
{
    queue.m_impl = std::move(impl);
}

// MARK: - Global queues

OsRootQueueImpl::OsRootQueueImpl(OsDispatchQueue* owner, std::string label, OsQoSClass qos, int rank)
    : Impl(owner, std::move(label), qos, OsDispatchQueue::Kind::Concurrent)
    , m_rank(rank)
{
}

void OsRootQueueImpl::enqueue(OsDispatchInternal::Node* node, bool, int rank)
{
    OsWorkerPool::shared().push(node, rank >= 0 ? rank : m_rank);
}

void OsRootQueueImpl::syncAcquire(OsDispatchInternal::SyncRequest& request)
{
    request.complete();
}

bool OsRootQueueImpl::hasQueuedWork() const
{
    return OsWorkerPool::shared().hasQueuedWork();
}

// MARK: - OsDispatchQueue

OsDispatchQueue::OsDispatchQueue() = default;

OsDispatchQueue::~OsDispatchQueue() = default;

OsDispatchQueueRef OsDispatchQueue::create(std::string label, Attributes attributes)
{
    auto queue = std::shared_ptr<OsDispatchQueue>(new OsDispatchQueue);
    std::unique_ptr<Impl> impl;
    if (attributes.kind == Kind::Serial)
        impl = std::make_unique<OsSerialQueueImpl>(queue.get(), std::move(label), attributes.qos, OsSerialQueueImpl::Binding::Pool);
    else
        impl = std::make_unique<OsConcurrentQueueImpl>(queue.get(), std::move(label), attributes.qos);
    auto target = attributes.target ? attributes.target : global(attributes.qos);
    impl->m_targetRefs.push_back(target);
    impl->m_target.store(target->m_impl.get());
    if (attributes.initiallyInactive) {
        impl->m_inactive.store(true);
        impl->m_suspendCount.store(1);
    }
    queue->m_impl = std::move(impl);
    return queue;
}

OsDispatchQueueRef OsDispatchQueue::create(std::string label)
{
    return create(std::move(label), Attributes {});
}

OsDispatchQueueRef OsDispatchQueue::createSerial(std::string label, OsQoSClass qos)
{
    return create(std::move(label), { Kind::Serial, qos, false, nullptr });
}

OsDispatchQueueRef OsDispatchQueue::createConcurrent(std::string label, OsQoSClass qos)
{
    return create(std::move(label), { Kind::Concurrent, qos, false, nullptr });
}

OsDispatchQueueRef OsDispatchQueue::main()
{
    static OsDispatchQueueRef* queue = [] {
        OsDispatchInternal::recordMainThread();
        auto q = std::shared_ptr<OsDispatchQueue>(new OsDispatchQueue);
        auto impl = std::make_unique<OsSerialQueueImpl>(q.get(), "platform.main-thread", OsQoSClass::UserInteractive,
            OsSerialQueueImpl::Binding::Main);
        impl->m_immortal = true;
        q->m_impl = std::move(impl);
        return new OsDispatchQueueRef(std::move(q));
    }();
    static std::once_flag loopOnce;
    // The queue's source lives on the main run loop.
    std::call_once(loopOnce, [] { OsRunLoop::main(); });
    return *queue;
}

OsSerialQueueImpl& OsMainQueueImpl()
{
    static OsSerialQueueImpl* impl = static_cast<OsSerialQueueImpl*>(&OsDispatchQueue::main()->impl());
    return *impl;
}

OsDispatchQueueRef OsDispatchQueue::global(OsQoSClass qos)
{
    static OsDispatchQueueRef* queues = [] {
        auto* all = new OsDispatchQueueRef[OsDispatchInternal::QoSRankCount];
        for (int rank = 0; rank < OsDispatchInternal::QoSRankCount; ++rank)
            all[rank] = OsDispatchQueueDetail::makeGlobal(OsDispatchInternal::qosOfRank(rank));
        return all;
    }();
    int rank = OsDispatchInternal::rankOfQoS(qos);
    return queues[rank < 0 ? OsDispatchInternal::DefaultQoSRank : rank];
}

bool OsDispatchQueue::isMainThread()
{
    return OsDispatchInternal::isMainThread();
}

void OsDispatchQueue::performOnMain(OsBlock block)
{
    if (OsDispatchInternal::isMainThread())
        block();
    else
        main()->async(std::move(block));
}

OsDispatchQueueRef OsDispatchQueue::current()
{
    if (auto* frame = OsDispatchInternal::t_currentFrame)
        return frame->queue->sharedAs<OsDispatchQueue>();
    if (isMainThread())
        return main();
    return nullptr;
}

bool OsDispatchQueue::isCurrent() const
{
    if (m_impl->isMainQueue() && isMainThread())
        return true;
    for (auto* frame = OsDispatchInternal::t_currentFrame; frame; frame = frame->previous) {
        for (auto* q = &OsDispatchQueueAccess::impl(*frame->queue); q; q = q->target()) {
            if (q == m_impl.get())
                return true;
        }
    }
    return false;
}

OsQoSClass OsDispatchQueue::currentQoS()
{
    if (OsDispatchInternal::t_currentRank >= 0)
        return OsDispatchInternal::qosOfRank(OsDispatchInternal::t_currentRank);
    if (isMainThread())
        return OsQoSClass::UserInteractive;
    return OsQoSClass::Unspecified;
}

std::string const& OsDispatchQueue::label() const
{
    return m_impl->m_label;
}

OsQoSClass OsDispatchQueue::qos() const
{
    return m_impl->m_qos;
}

OsDispatchQueue::Kind OsDispatchQueue::kind() const
{
    return m_impl->m_kind;
}

OsDispatchQueueRef OsDispatchQueue::target() const
{
    auto* t = m_impl->target();
    return t ? t->m_owner->sharedAs<OsDispatchQueue>() : nullptr;
}

void OsDispatchQueue::setTarget(OsDispatchQueueRef target)
{
    if (m_impl->isRoot() || m_impl->isMainQueue() || !m_impl->target()) {
        OsDispatchQueueDetail::log().error("the target of queue \"{}\" cannot change", OsPublic(label()));
        return;
    }
    if (!target)
        target = global(m_impl->m_qos);
    for (auto* q = target->m_impl.get(); q; q = q->target()) {
        if (q == m_impl.get()) {
            OsReportAssertionFailure(__FILE__, __LINE__, __func__, "no target cycle",
                "setting the target of \"" + label() + "\" to \"" + target->label() + "\" would make a cycle");
            return;
        }
    }
    std::lock_guard lock(m_impl->m_configMutex);
    m_impl->m_targetRefs.push_back(target);
    m_impl->m_target.store(target->m_impl.get(), std::memory_order_release);
}

void OsDispatchQueue::async(OsBlock block)
{
    m_impl->asyncBlock(std::move(block), false);
}

void OsDispatchQueue::asyncBarrier(OsBlock block)
{
    m_impl->asyncBlock(std::move(block), true);
}

void OsDispatchQueue::after(OsDuration delay, OsBlock block)
{
    OsDelayedCalls::shared().add(sharedAs<OsDispatchQueue>(), delay, std::move(block));
}

void OsDispatchQueue::activate()
{
    if (m_impl->m_inactive.exchange(false) && m_impl->m_suspendCount.fetch_sub(1) == 1)
        m_impl->resumed();
}

bool OsDispatchQueue::isActive() const
{
    return !m_impl->m_inactive.load();
}

void OsDispatchQueue::suspend()
{
    if (m_impl->isRoot())
        return; // global queues cannot be suspended
    m_impl->m_suspendCount.fetch_add(1);
}

void OsDispatchQueue::resume()
{
    if (m_impl->isRoot())
        return;
    // An inactive queue holds one suspension that only activate() lifts.
    int32_t floor = m_impl->m_inactive.load() ? 1 : 0;
    int32_t previous = m_impl->m_suspendCount.fetch_sub(1);
    if (previous <= floor) {
        m_impl->m_suspendCount.fetch_add(1);
        OS_FATAL("over-resume of dispatch queue \"" + label() + "\"");
    }
    if (previous == 1)
        m_impl->resumed();
}
