#pragma once

#include "RDAppURLHandlingDelegate.h"

#include "OsObject.h"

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

    // What was asked, in order ("store <url>", "reading-now", ...).
    std::vector<std::string> const& requests() const { return m_requests; }

private:
    RDJSStoreFlowController() = default;
    void record(std::string);
    std::vector<std::string> m_requests;
};
