#pragma once

#include "BEURLHandler.h"
#include "OsObject.h"
#include "OsURLSchemeHandler.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BEProtocolCacheItem;

// The handler of the book URL schemes in one web-view configuration: one
// book URL handler per task, whose answers reach the task on the main queue
// until the task finishes, fails or is stopped, and never after.
class BEURLSchemeHandler : public OsObject, public OsURLSchemeHandler, public BEURLHandlerDelegate {
public:
    static std::shared_ptr<BEURLSchemeHandler> schemeHandlerForCacheItem(std::shared_ptr<BEProtocolCacheItem>);
    static std::vector<std::string> supportedSchemes() { return BEURLHandler::supportedSchemes(); }

    std::shared_ptr<BEProtocolCacheItem> const& cacheItem() const { return m_cacheItem; }

    void startURLSchemeTask(OsWebView&, std::shared_ptr<OsURLSchemeTask>) override;
    void stopURLSchemeTask(OsWebView&, std::shared_ptr<OsURLSchemeTask>) override;

    void urlHandlerDidReceiveResponse(BEURLHandler&, BEURLResponse const&) override;
    void urlHandlerDidReceiveData(BEURLHandler&, OsData const&) override;
    void urlHandlerDidFinish(BEURLHandler&) override;
    void urlHandlerDidFailWithError(BEURLHandler&, OsError const&) override;

    // Tasks being served (for tests and diagnostics).
    size_t activeTaskCount() const;

private:
    explicit BEURLSchemeHandler(std::shared_ptr<BEProtocolCacheItem> item) : m_cacheItem(std::move(item)) { }
    void deliver(BEURLHandler&, std::function<void(OsURLSchemeTask&)> event, bool ends);

    std::shared_ptr<BEProtocolCacheItem> m_cacheItem;
    mutable std::mutex m_accessLock;
    std::map<BEURLHandler const*, std::pair<std::shared_ptr<BEURLHandler>, std::shared_ptr<OsURLSchemeTask>>> m_urlHandlerToTaskMap;
    // Bytes a handler sent that have not reached its task yet.
    std::map<BEURLHandler const*, std::shared_ptr<std::atomic<size_t>>> m_bytesInFlight;
    std::map<OsURLSchemeTask const*, std::shared_ptr<BEURLHandler>> m_taskToURLHandlerMap;
};
