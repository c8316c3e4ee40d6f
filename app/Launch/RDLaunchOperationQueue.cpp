#include "RDLaunchOperationQueue.h"

#include <cstdio>

namespace RDLaunchOperationQueueDetail {
bool isValidSignpostID(OsSignpostID identifier)
{
    return identifier != 0 && identifier != ~OsSignpostID(0);
}

std::string hex(uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", value);
    return buffer;
}
}

std::shared_ptr<RDLaunchOperationQueue> RDLaunchOperationQueue::create(std::string name, OsLog signpostLog,
    OsDispatchQueueRef targetQueue, bool activate)
{
    auto queue = std::shared_ptr<RDLaunchOperationQueue>(new RDLaunchOperationQueue(std::move(name), std::move(signpostLog)));
    queue->m_signpostID = OsSignpost::makeID();
    OsDispatchQueue::Attributes attributes;
    attributes.kind = OsDispatchQueue::Kind::Serial;
    attributes.qos = OsQoSClass::Unspecified;
    attributes.initiallyInactive = !activate;
    attributes.target = std::move(targetQueue);
    queue->m_underlyingQueue = OsDispatchQueue::create(queue->m_name, attributes);
    queue->m_activeQueue = queue->m_underlyingQueue;
    return queue;
}

RDLaunchOperationQueue::~RDLaunchOperationQueue()
{
    // A queue that was never activated could not otherwise be released.
    if (m_underlyingQueue && !m_underlyingQueue->isActive())
        m_underlyingQueue->activate();
}

void RDLaunchOperationQueue::addOperationWithBlock(OsBlock block)
{
    std::lock_guard lock(m_lock);
    m_activeQueue->async([self = sharedAs<RDLaunchOperationQueue>(), block = std::move(block)] { self->runBlock(block); });
    m_hasNewBlocks = true;
}

void RDLaunchOperationQueue::runBlock(OsBlock const& block)
{
    using namespace RDLaunchOperationQueueDetail;
    bool signposts = isValidSignpostID(m_signpostID);
    auto qos = hex(uint32_t(OsDispatchQueue::currentQoS()));
    if (signposts) {
        ++m_seq;
        OsSignpost::beginInterval(m_signpostLog, "Launch Queue", m_signpostID,
            "name: " + m_name + ", qos: 0x" + qos + ", seq: " + std::to_string(m_seq));
    }
    if (block)
        block();
    if (signposts)
        OsSignpost::endInterval(m_signpostLog, "Launch Queue", m_signpostID, "name: " + m_name + ", qos: 0x" + qos);
}

void RDLaunchOperationQueue::waitUntilAllOperationsAreFinished()
{
    for (;;) {
        OsDispatchQueueRef queue;
        {
            std::lock_guard lock(m_lock);
            queue = m_activeQueue;
            m_hasNewBlocks = false;
        }
        queue->sync([] { });
        std::lock_guard lock(m_lock);
        if (!m_hasNewBlocks)
            return;
    }
}

void RDLaunchOperationQueue::activate()
{
    if (!m_underlyingQueue->isActive())
        m_underlyingQueue->activate();
}

void RDLaunchOperationQueue::setQosClass(OsQoSClass qos)
{
    std::lock_guard lock(m_lock);
    if (qos == m_qosClass)
        return;
    auto oldQoS = m_qosClass;
    m_qosClass = qos;
    if (qos != OsQoSClass::Unspecified) {
        OsDispatchQueue::Attributes attributes;
        attributes.kind = OsDispatchQueue::Kind::Serial;
        attributes.qos = qos;
        attributes.target = m_underlyingQueue;
        m_activeQueue = OsDispatchQueue::create(m_name + "@0x" + RDLaunchOperationQueueDetail::hex(uint32_t(qos)), attributes);
    } else {
        m_activeQueue = m_underlyingQueue;
    }
    // Blocks still waiting on the underlying queue inherit the raised class
    // through an empty block behind them.
    if (uint32_t(qos) > uint32_t(oldQoS) && m_hasNewBlocks)
        m_activeQueue->async([] { });
}

OsDispatchQueueRef RDLaunchOperationQueue::activeQueue() const
{
    std::lock_guard lock(m_lock);
    return m_activeQueue;
}
