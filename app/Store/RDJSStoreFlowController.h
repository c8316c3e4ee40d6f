#pragma once

#include "RDAppURLHandlingDelegate.h"

#include "OsObject.h"

#include <functional>
#include <vector>

// Shows store pages and the store's tabs. The store's script application
// does not run on this platform yet: requests are recorded and logged.
class RDJSStoreFlowController : public OsObject, public RDStorePresenting {
public:
    static std::shared_ptr<RDJSStoreFlowController> create() { return std::shared_ptr<RDJSStoreFlowController>(new RDJSStoreFlowController); }

    void showStore(OsURL const&, std::optional<std::string> const&, OsValue const&, std::shared_ptr<HXTransaction> const&) override;
    bool storeHandleURL(std::optional<OsURL> const&, std::optional<std::string> const&, OsValue const&, bool isLaunch,
        std::shared_ptr<HXTransaction> const&) override;
    void showReadingNowWithTransaction(std::shared_ptr<HXTransaction> const&) override;
    void showAudiobookStoreWithTransaction(std::shared_ptr<HXTransaction> const&) override;
    void showMangaStoreWithTransaction(std::shared_ptr<HXTransaction> const&) override;
    void showStoreSearchWithTransaction(std::shared_ptr<HXTransaction> const&) override;
    void storeShowBookWithStoreID(std::string const& storeID, int64_t resourceType, std::shared_ptr<HXTransaction> const&) override;
    void storeShowBooksWithStoreIDs(std::vector<std::string> const& storeIDs, std::vector<int64_t> const& resourceTypes, int64_t focusedIndex,
        std::shared_ptr<HXTransaction> const&, bool needsAnalyticsLinkData) override;
    void displayOffineCannotDownloadErrorForContentType(int64_t contentType, std::shared_ptr<HXTransaction> const&) override;
    void displayBookUnavailableInStorefrontErrorWithTransaction(std::shared_ptr<HXTransaction> const&) override;

    // Where the store's alerts appear (the key window's frontmost view
    // controller unless set).
    using AlertPresenter = std::function<void(std::shared_ptr<class OsAlertController> const&)>;
    void setAlertPresenter(AlertPresenter presenter) { m_alertPresenter = std::move(presenter); }

    // What was asked, in order ("store <url>", "reading-now", ...).
    std::vector<std::string> const& requests() const { return m_requests; }

private:
    RDJSStoreFlowController() = default;
    void record(std::string);
    void presentAlert(std::string const& title, std::optional<std::string> const& message);
    std::vector<std::string> m_requests;
    AlertPresenter m_alertPresenter;
};
