#pragma once

#include "LYUDragController.h"
#include "OsObject.h"

#include <memory>
#include <mutex>

class OsDragSession;

// Reports every finished drag of books or store items to analytics, once,
// whether it ended on a bookshelf or on a store page.
class RDDragAndDropMonitor : public OsObject, public LYUDragControllerObserving {
public:
    static std::shared_ptr<RDDragAndDropMonitor> sharedInstance();
    void processWithDragSession(std::shared_ptr<OsDragSession> const&);
    void dragControllerDragSessionDidEnd(LYUDragController&, std::shared_ptr<OsDragSession> const&) override;
    std::string className() const override { return "RDDragAndDropMonitor"; }

private:
    RDDragAndDropMonitor() = default;
    std::mutex m_lock;
    // The last session reported; a session can end on more than one
    // listener, and is held weakly so that it goes when the drag does.
    std::weak_ptr<OsDragSession> m_lastSession;
};
