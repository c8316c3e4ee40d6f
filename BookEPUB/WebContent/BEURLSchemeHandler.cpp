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
    {
        std::lock_guard guard(m_accessLock);
        m_urlHandlerToTaskMap[handler.get()] = { handler, task };
        m_taskToURLHandlerMap[task.get()] = handler;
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
    deliver(handler, [data](OsURLSchemeTask& task) { task.didReceiveData(data); }, false);
}

void BEURLSchemeHandler::urlHandlerDidFinish(BEURLHandler& handler)
{
    deliver(handler, [](OsURLSchemeTask& task) { task.didFinish(); }, true);
}

void BEURLSchemeHandler::urlHandlerDidFailWithError(BEURLHandler& handler, OsError const& error)
{
    deliver(handler, [error](OsURLSchemeTask& task) { task.didFailWithError(error); }, true);
}
