#include "BEURLSchemeHandler.h"

#include "BookEPUBLog.h"

std::shared_ptr<BEURLSchemeHandler> BEURLSchemeHandler::schemeHandlerForCacheItem(std::shared_ptr<BEProtocolCacheItem> item)
{
    return std::shared_ptr<BEURLSchemeHandler>(new BEURLSchemeHandler(std::move(item)));
}

size_t BEURLSchemeHandler::activeTaskCount() const
{
    std::lock_guard guard(m_accessLock);
    return m_taskToURLHandlerMap.size();
}

void BEURLSchemeHandler::startURLSchemeTask(OsWebView&, std::shared_ptr<OsURLSchemeTask> task)
{
    auto handler = BEURLHandler::create(1, m_cacheItem);
    handler->setDelegate(weakAs<BEURLSchemeHandler>());
    auto inFlight = std::make_shared<std::atomic<size_t>>(0);
    // A streamed file is read ahead only a few blocks beyond what the page took.
    handler->setReadPacing([inFlight, weakTask = std::weak_ptr<OsURLSchemeTask>(task)] {
        auto strong = weakTask.lock();
        if (!strong || strong->isCancelled())
            return true;
        return inFlight->load() + strong->bufferedByteCount() < 4 * BEURLHandler::chunkSize;
    });
    task->setDataConsumedHandler([weakHandler = std::weak_ptr<BEURLHandler>(handler)] {
        if (auto strong = weakHandler.lock())
            strong->resumeReading();
    });
    {
        std::lock_guard guard(m_accessLock);
        m_urlHandlerToTaskMap[handler.get()] = { handler, task };
        m_taskToURLHandlerMap[task.get()] = handler;
        m_bytesInFlight[handler.get()] = inFlight;
    }
    handler->loadRequest(task->request());
}

void BEURLSchemeHandler::stopURLSchemeTask(OsWebView&, std::shared_ptr<OsURLSchemeTask> task)
{
    std::shared_ptr<BEURLHandler> handler;
    {
        std::lock_guard guard(m_accessLock);
        if (auto found = m_taskToURLHandlerMap.find(task.get()); found != m_taskToURLHandlerMap.end()) {
            handler = found->second;
            m_taskToURLHandlerMap.erase(found);
            m_urlHandlerToTaskMap.erase(handler.get());
            m_bytesInFlight.erase(handler.get());
        }
    }
    if (handler)
        handler->stopLoading();
}

void BEURLSchemeHandler::deliver(BEURLHandler& sender, std::function<void(OsURLSchemeTask&)> event, bool ends)
{
    auto handler = sender.sharedAs<BEURLHandler>();
    OsDispatchQueue::main()->async([weak = weakAs<BEURLSchemeHandler>(), handler, event = std::move(event), ends] {
        auto self = weak.lock();
        if (!self)
            return;
        std::shared_ptr<OsURLSchemeTask> task;
        {
            std::lock_guard guard(self->m_accessLock);
            if (auto found = self->m_urlHandlerToTaskMap.find(handler.get()); found != self->m_urlHandlerToTaskMap.end())
                task = found->second.second;
            if (task && ends) {
                self->m_urlHandlerToTaskMap.erase(handler.get());
                self->m_taskToURLHandlerMap.erase(task.get());
                self->m_bytesInFlight.erase(handler.get());
            }
        }
        if (!task) {
            BookEPUBLog().error("No task for URL handler {}: the event is dropped", OsPublic(static_cast<void const*>(handler.get())));
            return;
        }
        event(*task);
    });
}

void BEURLSchemeHandler::urlHandlerDidReceiveResponse(BEURLHandler& handler, BEURLResponse const& response)
{
    deliver(handler, [response](OsURLSchemeTask& task) {
        task.didReceiveResponse(response.isHTTP ? response.statusCode : 200, response.taskHeaders());
    }, false);
}

void BEURLSchemeHandler::urlHandlerDidReceiveData(BEURLHandler& handler, OsData const& data)
{
    std::shared_ptr<std::atomic<size_t>> inFlight;
    {
        std::lock_guard guard(m_accessLock);
        if (auto found = m_bytesInFlight.find(&handler); found != m_bytesInFlight.end())
            inFlight = found->second;
    }
    if (inFlight)
        *inFlight += data.size();
    deliver(handler, [data, inFlight](OsURLSchemeTask& task) {
        if (inFlight)
            *inFlight -= data.size();
        task.didReceiveData(data);
    }, false);
}

void BEURLSchemeHandler::urlHandlerDidFinish(BEURLHandler& handler)
{
    deliver(handler, [](OsURLSchemeTask& task) { task.didFinish(); }, true);
}

void BEURLSchemeHandler::urlHandlerDidFailWithError(BEURLHandler& handler, OsError const& error)
{
    deliver(handler, [error](OsURLSchemeTask& task) { task.didFailWithError(error); }, true);
}
