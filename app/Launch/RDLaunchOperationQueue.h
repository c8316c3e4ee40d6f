#pragma once

#include "OsDispatch.h"
#include "OsLog.h"
#include "OsObject.h"

#include <mutex>
#include <string>

// One serial queue of start-up work. Every block runs inside a "Launch
// Queue" signpost interval; the queue may start inactive, may change the
// quality of service of blocks added from now on, and can wait until it has
// run everything added to it, blocks added during the wait included.
class RDLaunchOperationQueue : public OsObject {
public:
    static std::shared_ptr<RDLaunchOperationQueue> create(std::string name, OsLog signpostLog,
        OsDispatchQueueRef targetQueue, bool activate);
    ~RDLaunchOperationQueue() override;

    std::string const& name() const { return m_name; }

    // Returns at once; any thread.
    void addOperationWithBlock(OsBlock block);
    // Never call from a block of this queue, nor on a queue never activated.
    void waitUntilAllOperationsAreFinished();
    void activate();

    OsQoSClass qosClass() const { return m_qosClass; }
    void setQosClass(OsQoSClass);

    // The queue new blocks go to (the underlying queue, or the intermediate
    // queue of the chosen quality of service); for tests.
    OsDispatchQueueRef activeQueue() const;
    OsDispatchQueueRef underlyingQueue() const { return m_underlyingQueue; }

private:
    RDLaunchOperationQueue(std::string name, OsLog signpostLog)
        : m_name(std::move(name))
        , m_signpostLog(std::move(signpostLog))
    {
    }
    void runBlock(OsBlock const&);

    std::string m_name;
    OsLog m_signpostLog;
    OsSignpostID m_signpostID { 0 };
    int64_t m_seq { 0 }; // touched only by blocks, one at a time
    OsDispatchQueueRef m_underlyingQueue;
    mutable std::mutex m_lock;
    OsDispatchQueueRef m_activeQueue;
    bool m_hasNewBlocks { false };
    OsQoSClass m_qosClass { OsQoSClass::Unspecified };
};
