#pragma once

#include "OsDragItem.h"
#include "OsGeometry.h"

#include <memory>
#include <vector>

// What a drop would do with the dragged items. Raw values are the platform's.
enum class OsDropOperation : uint64_t { Cancel = 0, Forbidden = 1, Copy = 2, Move = 3 };

// A drag under way in this application: its items, where the pointer is,
// and what the view it started in attached to it. A drag whose source gives
// no items reorders the source's own rows.
class OsDragSession : public OsObject {
public:
    static std::shared_ptr<OsDragSession> create(std::vector<std::shared_ptr<OsDragItem>> items = {});

    std::vector<std::shared_ptr<OsDragItem>> const& items() const { return m_items; }
    void addItems(std::vector<std::shared_ptr<OsDragItem>> const&);
    // Only views of this application see the local context.
    std::shared_ptr<OsObject> localContext() const { return m_localContext; }
    void setLocalContext(std::shared_ptr<OsObject> context) { m_localContext = std::move(context); }
    bool allowsMoveOperation() const { return m_allowsMoveOperation; }
    void setAllowsMoveOperation(bool value) { m_allowsMoveOperation = value; }
    bool isRestrictedToDraggingApplication() const { return m_restrictedToDraggingApplication; }
    void setRestrictedToDraggingApplication(bool value) { m_restrictedToDraggingApplication = value; }
    // In the coordinates of the window the drag runs in.
    OsPoint locationInWindow() const { return m_location; }
    void setLocationInWindow(OsPoint location) { m_location = location; }

private:
    OsDragSession() = default;
    std::vector<std::shared_ptr<OsDragItem>> m_items;
    std::shared_ptr<OsObject> m_localContext;
    bool m_allowsMoveOperation { true };
    bool m_restrictedToDraggingApplication { false };
    OsPoint m_location {};
};
