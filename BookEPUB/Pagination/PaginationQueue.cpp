#include "PaginationQueue.h"

#include "BookContentLayoutProviding.h"
#include "OsOperationQueue.h"
#include "OsWebView.h"
#include "PaginationLogger.h"
#include "PaginationOperation.h"

#include <map>
#include <sstream>
#include <typeinfo>

namespace {

void paginationQueueReportUnexpected(OsOperation const& operation, bool fault)
{
    auto text = std::string(typeid(operation).name());
    if (fault)
        PaginationLogger().fault("Operation {} was of unexpected type! Expected `PaginationOperation` but was `{}`.\nUnable to determine "
                                 "if should be cancelled! This could very well be an experience breaking bug!",
            OsPrivate(operation.name()), OsPublic(text));
    else
        PaginationLogger().error("Operation {} was of unexpected type! Expected `PaginationOperation` but was `{}`.\nUnable to determine "
                                 "if should be cancelled! This could very well be an experience breaking bug!",
            OsPrivate(operation.name()), OsPublic(text));
}

} // namespace

PaginationQueue::PaginationQueue()
{
    m_queue = OsDispatchQueue::createSerial("com.kestrane.Folira.YQT.Pagination", OsQoSClass::UserInitiated);
    m_operationQueue = OsOperationQueue::create();
    m_operationQueue->setQualityOfService(OsQoSClass::UserInitiated);
    m_operationQueue->setUnderlyingQueue(m_queue);
    m_operationQueue->setMaxConcurrentOperationCount(1);
}

PaginationQueue::~PaginationQueue() { m_operationQueue->cancelAllOperations(); }

void PaginationQueue::addOperation(std::shared_ptr<OsOperation> const& operation) { m_operationQueue->addOperation(operation); }

void PaginationQueue::cancelAllOperations() { m_operationQueue->cancelAllOperations(); }

int64_t PaginationQueue::operationCount() const { return m_operationQueue->operationCount(); }

void PaginationQueue::cancelOperationsNotFor(BookContentLayoutProviding const& layout)
{
    auto key = layout.key();
    PaginationLogger().info("Cancelling operations not for layout {}", OsPrivate(key));
    std::vector<std::shared_ptr<OsOperation>> stale;
    for (auto const& operation : m_operationQueue->operations()) {
        auto pagination = std::dynamic_pointer_cast<PaginationOperation>(operation);
        if (!pagination) {
            paginationQueueReportUnexpected(*operation, true);
            continue;
        }
        if (pagination->configurationKey() != key && !pagination->isCancelled())
            stale.push_back(operation);
    }
    PaginationLogger().info("Found {} stale operations. Cancelling", stale.size());
    for (auto const& operation : stale)
        operation->cancel();
}

void PaginationQueue::cancelOperationsForWebView(OsWebView const& webView)
{
    PaginationLogger().info("Cancelling operations for webView:{}", OsPrivate(webView.identifier()));
    std::vector<std::shared_ptr<OsOperation>> matches;
    for (auto const& operation : m_operationQueue->operations()) {
        auto pagination = std::dynamic_pointer_cast<PaginationOperation>(operation);
        if (!pagination) {
            paginationQueueReportUnexpected(*operation, true);
            continue;
        }
        if (pagination->parameters().webView.get() == &webView)
            matches.push_back(operation);
    }
    PaginationLogger().info("Found {} operations for webView:{}. Cancelling", matches.size(), OsPrivate(webView.identifier()));
    for (auto const& operation : matches)
        operation->cancel();
}

std::string PaginationQueue::queueDescription() const
{
    auto operations = m_operationQueue->operations();
    std::map<std::string, int64_t> byKey;
    for (auto const& operation : operations) {
        if (auto pagination = std::dynamic_pointer_cast<PaginationOperation>(operation))
            ++byKey[pagination->configurationKey()];
        else
            paginationQueueReportUnexpected(*operation, false);
    }
    std::ostringstream text;
    text << "<PaginationQueue: " << static_cast<void const*>(this) << ">\n    operationCount: " << operations.size()
         << "\n    operationsByKey: [";
    bool first = true;
    for (auto const& [key, count] : byKey) {
        text << (first ? "" : ", ") << "\"" << key << "\": " << count;
        first = false;
    }
    if (byKey.empty())
        text << ":";
    text << "]";
    return text.str();
}
