#pragma once

#include "OsDispatch.h"

#include <memory>
#include <string>

class BookContentLayoutProviding;
class OsOperation;
class OsOperationQueue;
class OsWebView;

// The queue the pagination service runs its operations on: one at a time,
// on the serial queue "com.kestrane.Folira.YQT.Pagination", the highest
// priority first and, among equals, the first added. An operation holds the
// queue until it reports itself finished.
class PaginationQueue {
public:
    PaginationQueue();
    ~PaginationQueue();

    void addOperation(std::shared_ptr<OsOperation> const&);
    void cancelAllOperations();
    // Cancels every queued pagination operation made for another
    // configuration key than the layout's (already cancelled ones are left).
    void cancelOperationsNotFor(BookContentLayoutProviding const& layout);
    // Cancels every pagination operation that lays out in that web view (the
    // object, not its identifier).
    void cancelOperationsForWebView(OsWebView const& webView);
    int64_t operationCount() const;
    // "<…>\n    operationCount: N\n    operationsByKey: [\"key\": n, …]".
    std::string queueDescription() const;
    std::shared_ptr<OsOperationQueue> const& operationQueue() const { return m_operationQueue; }

private:
    OsDispatchQueueRef m_queue;
    std::shared_ptr<OsOperationQueue> m_operationQueue;
};
