#include "RDJSStoreFlowController.h"

#include "OsLog.h"

void RDJSStoreFlowController::record(std::string request)
{
    static OsLog const log("com.kestrane.Folira", "RDJSStoreFlowController");
    log.notice("store request: {}", OsPrivate(request));
    m_requests.push_back(std::move(request));
}

void RDJSStoreFlowController::showStore(OsURL const& url, std::optional<std::string> const&, OsValue const&,
    std::shared_ptr<HXTransaction> const&)
{
    record("store " + url.absoluteString());
}

bool RDJSStoreFlowController::storeHandleURL(std::optional<OsURL> const& url, std::optional<std::string> const&, OsValue const&,
    bool, std::shared_ptr<HXTransaction> const&)
{
    if (!url)
        return false;
    record("page " + url->absoluteString());
    return true;
}

void RDJSStoreFlowController::showReadingNowWithTransaction(std::shared_ptr<HXTransaction> const&)
{
    record("reading-now");
}

void RDJSStoreFlowController::showAudiobookStoreWithTransaction(std::shared_ptr<HXTransaction> const&)
{
    record("audiobook-store");
}

void RDJSStoreFlowController::showMangaStoreWithTransaction(std::shared_ptr<HXTransaction> const&)
{
    record("manga-store");
}

void RDJSStoreFlowController::showStoreSearchWithTransaction(std::shared_ptr<HXTransaction> const&)
{
    record("store-search");
}
