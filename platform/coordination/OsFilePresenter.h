#pragma once

#include "OsError.h"
#include "OsURL.h"

#include <functional>
#include <memory>
#include <optional>

class OsOperationQueue;

// An object that shows an item of the file system and wants to hear of what
// other code does to it under file coordination. Register it with
// OsFileCoordinator::addFilePresenter; the coordinator holds it weakly, and
// a presenter that goes away is forgotten (it may also unregister itself).
// Messages arrive on the presenter's operation queue.
class OsFilePresenter {
public:
    virtual ~OsFilePresenter() = default;

    // The item presented; none while there is none.
    virtual std::optional<OsURL> presentedItemURL() const = 0;
    // Where messages are delivered; none: a serial queue of the platform.
    virtual std::shared_ptr<OsOperationQueue> presentedItemOperationQueue() const { return nullptr; }

    // The item (or a folder holding it) was moved through coordination; the
    // URL is the item's new one. The presenter keeps it for presentedItemURL.
    virtual void presentedItemDidMoveToURL(OsURL const& newURL) { }
    // A coordinated write of the item (or of a folder holding it) ended.
    virtual void presentedItemDidChange() { }
    // A coordinated write is about to delete the item (or a folder holding
    // it): let go of it, then call the completion once. An error refuses
    // the deletion: the deleting writer's coordination fails with it.
    virtual void accommodatePresentedItemDeletionWithCompletionHandler(std::function<void(std::optional<OsError>)> completion)
    {
        completion(std::nullopt);
    }
};
