#include "RDJSStoreFlowController.h"

#include "OsAlertController.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsWindow.h"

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

void RDJSStoreFlowController::storeShowBookWithStoreID(std::string const& storeID, int64_t resourceType, std::shared_ptr<HXTransaction> const&)
{
    if (storeID.empty())
        return;
    record("book " + storeID + " type " + std::to_string(resourceType));
}

void RDJSStoreFlowController::storeShowBooksWithStoreIDs(std::vector<std::string> const& storeIDs, std::vector<int64_t> const&,
    int64_t focusedIndex, std::shared_ptr<HXTransaction> const&, bool)
{
    if (storeIDs.empty())
        return;
    std::string list;
    for (auto const& id : storeIDs)
        list += (list.empty() ? "" : ",") + id;
    record("books " + list + " focused " + std::to_string(focusedIndex));
}

void RDJSStoreFlowController::displayOffineCannotDownloadErrorForContentType(int64_t contentType, std::shared_ptr<HXTransaction> const&)
{
    record("offline-alert " + std::to_string(contentType));
    std::string title = "This item can\u2019t be downloaded.";
    if (contentType == 1 || contentType == 3 || contentType == 4)
        title = "This book can\u2019t be downloaded.";
    else if (contentType == 6)
        title = "This audiobook can\u2019t be downloaded.";
    presentAlert(title, std::string("Kestrane Folira isn\u2019t connected to the internet."));
}

void RDJSStoreFlowController::displayBookUnavailableInStorefrontErrorWithTransaction(std::shared_ptr<HXTransaction> const&)
{
    record("unavailable-alert");
    presentAlert("This book is unavailable.", std::nullopt);
}

void RDJSStoreFlowController::presentAlert(std::string const& title, std::optional<std::string> const& message)
{
    auto show = [weak = weakAs<RDJSStoreFlowController>(), title, message] {
        auto self = weak.lock();
        if (!self)
            return;
        auto alert = OsAlertController::create(title, message.value_or(std::string()), OsAlertControllerStyle::Alert);
        alert->addAction(OsAlertAction::create("OK", OsAlertActionStyle::Cancel));
        if (self->m_alertPresenter)
            return self->m_alertPresenter(alert);
        auto window = OsWindow::keyWindow();
        auto top = window ? window->rootViewController() : nullptr;
        while (top && top->presentedViewController())
            top = top->presentedViewController();
        if (top)
            top->presentViewController(alert, true, nullptr);
    };
    if (OsDispatchQueue::isMainThread())
        show();
    else
        OsDispatchQueue::main()->async(show);
}
