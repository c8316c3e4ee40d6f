#pragma once

#include "OsDispatch.h"
#include "OsObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class OsOperationQueue;

enum class OsOperationQueuePriority : int {
    VeryLow = -8,
    Low = -4,
    Normal = 0,
    High = 4,
    VeryHigh = 8,
};

// A unit of work with dependencies, a priority and cancellation. Subclasses
// override main() (synchronous), or isAsynchronous() and start() and then
// announce state changes with setExecuting() and setFinished().
class OsOperation : public OsObject {
public:
    static std::shared_ptr<OsOperation> create();
    ~OsOperation() override;

    // Runs the operation on the calling thread: a cancelled operation finishes
    // at once without running main().
    virtual void start();
    virtual void main() { }
    virtual bool isAsynchronous() const { return false; }

    void cancel();
    bool isCancelled() const;
    bool isExecuting() const;
    bool isFinished() const;
    // Ready when every dependency has finished (or was cancelled and finished).
    bool isReady() const;

    void addDependency(std::shared_ptr<OsOperation> const&);
    void removeDependency(std::shared_ptr<OsOperation> const&);
    std::vector<std::shared_ptr<OsOperation>> dependencies() const;

    OsOperationQueuePriority queuePriority() const;
    void setQueuePriority(OsOperationQueuePriority);
    OsQoSClass qualityOfService() const;
    void setQualityOfService(OsQoSClass);
    std::string name() const;
    void setName(std::string);

    // Runs once the operation has finished, on an unspecified thread.
    void setCompletionBlock(OsBlock);

    void waitUntilFinished();

    // Key-value observation of the state keys "isExecuting", "isFinished",
    // "isCancelled" and "isReady": the observer is called on the thread that
    // changed the state, after the change.
    using StateObserver = std::function<void(OsOperation&, std::string const& key)>;
    uint64_t addStateObserver(StateObserver);
    void removeStateObserver(uint64_t token);

    struct Impl;

protected:
    OsOperation();
    // For asynchronous operations.
    void setExecuting(bool);
    void setFinished(bool);

private:
    friend class OsOperationQueue;
    friend struct OsOperationAccess;
    std::unique_ptr<Impl> m_impl;
};
using OsOperationRef = std::shared_ptr<OsOperation>;

class OsBlockOperation : public OsOperation {
public:
    static std::shared_ptr<OsBlockOperation> create(OsBlock);
    void addExecutionBlock(OsBlock);
    void main() override;

private:
    OsBlockOperation() = default;
    std::mutex m_blocksMutex;
    std::vector<OsBlock> m_blocks;
};

class OsOperationQueue : public OsObject {
public:
    static constexpr int64_t defaultMaxConcurrentOperationCount = -1;

    static std::shared_ptr<OsOperationQueue> create(std::string name = {});
    // The queue whose operations run on the main queue, one at a time.
    static std::shared_ptr<OsOperationQueue> mainQueue();
    // The operation queue whose operation is running on this thread, if any.
    static std::shared_ptr<OsOperationQueue> currentQueue();
    ~OsOperationQueue() override;

    void addOperation(OsOperationRef);
    void addOperations(std::vector<OsOperationRef>, bool waitUntilFinished);
    void addOperationWithBlock(OsBlock);
    // Runs after every operation added before it and before any added after.
    void addBarrierBlock(OsBlock);

    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();

    int64_t maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int64_t);
    bool isSuspended() const;
    void setSuspended(bool);
    OsQoSClass qualityOfService() const;
    void setQualityOfService(OsQoSClass);
    std::string name() const;
    void setName(std::string);
    // Operations run on this dispatch queue when set.
    OsDispatchQueueRef underlyingQueue() const;
    void setUnderlyingQueue(OsDispatchQueueRef);

    int64_t operationCount() const;
    std::vector<OsOperationRef> operations() const;

    struct Impl;

private:
    OsOperationQueue();
    // Shared: a queue with unfinished operations lives on until they finish,
    // even when its owner lets go of it.
    std::shared_ptr<Impl> m_impl;
};
