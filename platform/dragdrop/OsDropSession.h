#pragma once

#include "OsDragItem.h"
#include "OsGeometry.h"

#include <functional>
#include <memory>
#include <vector>

// What is dropped on a view: the dragged items, in order. Made by the
// platform when a drag enters a view (here: by whoever simulates the drop).
class OsDragSession;

class OsDropSession : public OsObject {
public:
    static std::shared_ptr<OsDropSession> create(std::vector<std::shared_ptr<OsDragItem>> items);

    std::vector<std::shared_ptr<OsDragItem>> const& items() const { return m_items; }
    // Whether any item conforms to one of the types.
    bool hasItemsConformingToTypeIdentifiers(std::vector<std::string> const& typeIdentifiers) const;
    // Whether any item offers a URL object.
    bool canLoadURLObjects() const;
    // Loads the URL object of every item that offers one, in item order, and
    // completes once on the main queue (items whose load fails are left out).
    void loadURLObjects(std::function<void(std::vector<OsURL>)> completion);
    // The drag behind a drop that started in this application; nothing for
    // drops from elsewhere.
    std::shared_ptr<OsDragSession> localDragSession() const { return m_localDragSession; }
    void setLocalDragSession(std::shared_ptr<OsDragSession> session) { m_localDragSession = std::move(session); }
    OsPoint locationInWindow() const { return m_location; }
    void setLocationInWindow(OsPoint location) { m_location = location; }

private:
    OsDropSession() = default;
    std::vector<std::shared_ptr<OsDragItem>> m_items;
    std::shared_ptr<OsDragSession> m_localDragSession;
    OsPoint m_location {};
};
