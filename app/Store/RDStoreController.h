#pragma once

#include "OsDispatch.h"
#include "OsObject.h"
#include "OsURL.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>

class RDLibrary;
class RDLibraryDataSource;

// The store side of the library: books with available updates, product-page
// addresses and store downloads. There is no store account on this
// platform, so it knows no product pages and no updates.
class RDStoreController : public OsObject {
public:
    static std::shared_ptr<RDStoreController> create(std::shared_ptr<RDLibrary> const& library,
        std::shared_ptr<RDLibraryDataSource> const& downloadQueueManager);

    std::optional<OsURL> bookUrlForStoreId(std::string const& storeID) const;
    std::set<std::string> assetIDsWithUpdates() const;

    // Update-count work waits until launch is over; refreshes asked for
    // before then run, in order, once it is allowed. Any thread.
    void startAllowingRefreshUpdateCount();
    void refreshUpdateCountAsync();
    // The store download queue reads its downloads again. Any thread.
    void downloadQueueReload();

private:
    RDStoreController() = default;
    std::weak_ptr<RDLibrary> m_library;
    std::shared_ptr<RDLibraryDataSource> m_downloadQueueManager;
    mutable std::mutex m_lock;
    std::set<std::string> m_assetIDsWithUpdates;
    OsDispatchQueueRef m_updateQueue;
    std::once_flag m_updatesAllowed;
};
