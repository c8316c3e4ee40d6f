#include "RDDragAndDropMonitor.h"

#include "MWUIItemDescription.h"
#include "RDLibraryAssetObject.h"
#include "YTEventReporter.h"

#include "OsDragSession.h"

std::shared_ptr<RDDragAndDropMonitor> RDDragAndDropMonitor::sharedInstance()
{
    static auto const instance = std::shared_ptr<RDDragAndDropMonitor>(new RDDragAndDropMonitor);
    return instance;
}

void RDDragAndDropMonitor::processWithDragSession(std::shared_ptr<OsDragSession> const& session)
{
    if (!session)
        return;
    {
        std::lock_guard lock(m_lock);
        if (m_lastSession.lock() == session)
            return;
        m_lastSession = session;
    }
    std::vector<std::string> contentIDs;
    for (auto const& item : session->items()) {
        auto const& object = item ? item->localObject() : nullptr;
        std::string contentID;
        if (auto storeItem = std::dynamic_pointer_cast<MWUIItemDescription>(object))
            contentID = storeItem->storeID();
        else if (auto book = std::dynamic_pointer_cast<RDLibraryAssetObject>(object))
            contentID = book->asset().assetID;
        if (!contentID.empty())
            contentIDs.push_back(std::move(contentID));
    }
    YTEventReporter::sharedInstance()->emitDragDropEvent(std::move(contentIDs));
}

void RDDragAndDropMonitor::dragControllerDragSessionDidEnd(LYUDragController&, std::shared_ptr<OsDragSession> const& session)
{
    processWithDragSession(session);
}
