#include "RDStoreController.h"

#include "RDLibrary.h"

#include "OsLog.h"

namespace RDStoreControllerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDStoreController");
    return log;
}
}

std::shared_ptr<RDStoreController> RDStoreController::create(std::shared_ptr<RDLibrary> const& library,
    std::shared_ptr<RDLibraryDataSource> const& downloadQueueManager)
{
    auto controller = std::shared_ptr<RDStoreController>(new RDStoreController);
    controller->m_library = library;
    controller->m_downloadQueueManager = downloadQueueManager;
    OsDispatchQueue::Attributes attributes;
    attributes.initiallyInactive = true;
    controller->m_updateQueue = OsDispatchQueue::create("RDStoreController.updateQueue", attributes);
    return controller;
}

std::optional<OsURL> RDStoreController::bookUrlForStoreId(std::string const&) const
{
    return std::nullopt;
}

std::set<std::string> RDStoreController::assetIDsWithUpdates() const
{
    std::lock_guard lock(m_lock);
    return m_assetIDsWithUpdates;
}

void RDStoreController::startAllowingRefreshUpdateCount()
{
    std::call_once(m_updatesAllowed, [this] {
        RDStoreControllerDetail::log().notice("BOOK-UPDATE: startAllowingRefreshUpdateCount");
        m_updateQueue->activate();
    });
}

void RDStoreController::refreshUpdateCountAsync()
{
    m_updateQueue->async([] {
        // The update service's address comes from the store's configuration
        // bag, which has none without a store account: nothing to ask.
        RDStoreControllerDetail::log().debug("BOOK-UPDATE: refreshUpdateCountAsync - no update service");
    });
}

void RDStoreController::downloadQueueReload()
{
    if (m_downloadQueueManager)
        m_downloadQueueManager->reloadWithCompletion();
}
