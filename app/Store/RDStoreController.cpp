#include "RDStoreController.h"

#include "RDLibrary.h"

std::shared_ptr<RDStoreController> RDStoreController::create(std::shared_ptr<RDLibrary> const& library,
    std::shared_ptr<RDLibraryDataSource> const& downloadQueueManager)
{
    auto controller = std::shared_ptr<RDStoreController>(new RDStoreController);
    controller->m_library = library;
    controller->m_downloadQueueManager = downloadQueueManager;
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
