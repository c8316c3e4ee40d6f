#pragma once

#include "OsCollectionView.h"
#include "OsDragSession.h"
#include "OsDropSession.h"
#include "OsGeometry.h"

#include <memory>
#include <optional>
#include <vector>

class OsTableView;

// Where a drop goes in a table. Raw values are the platform's.
enum class OsTableViewDropIntent : int64_t {
    Unspecified = 0,
    InsertAtDestinationIndexPath = 1,   // between rows, at the destination
    InsertIntoDestinationIndexPath = 2, // into the row at the destination
    Automatic = 3,                      // into the row near its middle, between rows near its edges
};

struct OsTableViewDropProposal {
    OsDropOperation operation { OsDropOperation::Cancel };
    OsTableViewDropIntent intent { OsTableViewDropIntent::Unspecified };
    bool operator==(OsTableViewDropProposal const&) const = default;
};

// One dropped item; a row dragged within the same table knows its row.
struct OsTableViewDropItem {
    std::shared_ptr<OsDragItem> dragItem;
    std::optional<OsIndexPath> sourceIndexPath;
};

// How the performing delegate placed an item: into a row (with the
// rectangle, in the row's cell, that the item shrinks into) or at a row.
struct OsTableViewDropPlacement {
    std::shared_ptr<OsDragItem> dragItem;
    OsIndexPath indexPath;
    std::optional<OsRect> rectInCell;
    bool intoRow { false };
};

// Handed to the drop delegate to perform a drop: the items, where they go
// and under which proposal; the delegate says how each item lands.
class OsTableViewDropCoordinator : public OsObject {
public:
    static std::shared_ptr<OsTableViewDropCoordinator> create(std::vector<OsTableViewDropItem> items,
        std::optional<OsIndexPath> destinationIndexPath, OsTableViewDropProposal, std::shared_ptr<OsDropSession>);

    std::vector<OsTableViewDropItem> const& items() const { return m_items; }
    std::optional<OsIndexPath> const& destinationIndexPath() const { return m_destinationIndexPath; }
    OsTableViewDropProposal proposal() const { return m_proposal; }
    std::shared_ptr<OsDropSession> const& session() const { return m_session; }

    void dropItemIntoRowAtIndexPath(std::shared_ptr<OsDragItem> const&, OsIndexPath, OsRect rectInCell);
    void dropItemToRowAtIndexPath(std::shared_ptr<OsDragItem> const&, OsIndexPath);
    std::vector<OsTableViewDropPlacement> const& placements() const { return m_placements; }

private:
    OsTableViewDropCoordinator() = default;
    std::vector<OsTableViewDropItem> m_items;
    std::optional<OsIndexPath> m_destinationIndexPath;
    OsTableViewDropProposal m_proposal;
    std::shared_ptr<OsDropSession> m_session;
    std::vector<OsTableViewDropPlacement> m_placements;
};

// The source side: which rows can be dragged and what a drag carries.
class OsTableViewDragDelegate {
public:
    virtual ~OsTableViewDragDelegate() = default;
    // No items: the drag reorders the table's own rows (when the row can
    // move), or does not begin.
    virtual std::vector<std::shared_ptr<OsDragItem>> tableViewItemsForBeginningDragSessionAtIndexPath(OsTableView&, OsDragSession&,
        OsIndexPath) = 0;
    virtual std::vector<std::shared_ptr<OsDragItem>> tableViewItemsForAddingToDragSessionAtIndexPathPoint(OsTableView&, OsDragSession&,
        OsIndexPath, OsPoint)
    {
        return {};
    }
    // Empty: not implemented (moves allowed, not restricted).
    virtual std::optional<bool> tableViewDragSessionAllowsMoveOperation(OsTableView&, OsDragSession&) { return std::nullopt; }
    virtual std::optional<bool> tableViewDragSessionIsRestrictedToDraggingApplication(OsTableView&, OsDragSession&) { return std::nullopt; }
    virtual void tableViewDragSessionWillBegin(OsTableView&, OsDragSession&) { }
    virtual void tableViewDragSessionDidEnd(OsTableView&, OsDragSession&) { }
};

// The destination side: whether and where a drop is taken, and the drop.
class OsTableViewDropDelegate {
public:
    virtual ~OsTableViewDropDelegate() = default;
    virtual bool tableViewCanHandleDropSession(OsTableView&, OsDropSession&) { return true; }
    virtual void tableViewDropSessionDidEnter(OsTableView&, OsDropSession&) { }
    // Asked as the drop moves; the destination is the row under it (none
    // outside every row).
    virtual OsTableViewDropProposal tableViewDropSessionDidUpdateWithDestinationIndexPath(OsTableView&, OsDropSession&,
        std::optional<OsIndexPath>)
    {
        return { OsDropOperation::Cancel, OsTableViewDropIntent::Unspecified };
    }
    virtual void tableViewDropSessionDidExit(OsTableView&, OsDropSession&) { }
    virtual void tableViewDropSessionDidEnd(OsTableView&, OsDropSession&) { }
    virtual void tableViewPerformDropWithCoordinator(OsTableView&, OsTableViewDropCoordinator&) = 0;
};

// What a spring-loaded row is asked with: where the drag hovers.
struct OsSpringLoadedInteractionContext {
    OsPoint locationInView {};
    std::shared_ptr<OsDragSession> dragSession;
};

class OsGestureRecognizer;
class OsTableViewCell;
class OsTimer;
class OsView;

// A table's side of drag and drop: picks rows up under the pointer (or a
// held finger), carries them over the window, and as a destination asks its
// drop delegate for proposals, spring-loads rows and performs drops.
class OsTableViewDragController : public std::enable_shared_from_this<OsTableViewDragController> {
public:
    static std::shared_ptr<OsTableViewDragController> create(std::shared_ptr<OsTableView> const&);
    std::shared_ptr<OsGestureRecognizer> recognizer() const;
    // Asked when the pick-up gesture would begin: whether a drag starts.
    bool prepareDrag();
    // A pointer pressed on the table, or a finger held on it: moving picks
    // the row up, so the table does not scroll or swipe with it.
    bool claimsTouches() const;
    bool hasActiveDrag() const;
    bool hasActiveDrop() const;
    std::shared_ptr<OsDragSession> const& dragSession() const { return m_dragSession; }
    OsTableViewDropProposal currentProposal() const { return m_proposal; }

private:
    OsTableViewDragController() = default;
    void handleRecognizer(OsGestureRecognizer&);
    void beginDrag(OsTableView&);
    void moveDrag(OsTableView&, OsPoint locationInWindow);
    void finishDrag(OsTableView&, bool dropped);
    std::shared_ptr<OsTableView> dropTargetAt(OsTableView& source, OsPoint locationInWindow) const;

    bool dropSessionEntered(std::shared_ptr<OsDropSession> const&);
    void dropSessionMoved(OsPoint locationInWindow);
    void dropSessionExited(bool tellDelegate = true);
    void dropSessionEnded();
    void performDrop(std::optional<OsIndexPath> sourceRow, bool reorder, OsTableView& source);
    bool isProposalPerformable() const;
    void highlightRow(std::optional<OsIndexPath>);
    void updateSpringLoading(std::optional<OsIndexPath>);
    void springLoadRow(OsIndexPath);

    std::weak_ptr<OsTableView> m_table;
    std::shared_ptr<OsGestureRecognizer> m_recognizer;
    // As the source.
    std::shared_ptr<OsDragSession> m_dragSession;
    std::shared_ptr<OsDropSession> m_outgoingDropSession;
    std::optional<OsIndexPath> m_sourceRow;
    bool m_reorder { false };
    bool m_dragActive { false };
    std::shared_ptr<OsView> m_preview;
    OsPoint m_grabOffset {};
    std::weak_ptr<OsTableViewCell> m_sourceCell;
    double m_sourceCellAlpha { 1 };
    std::weak_ptr<OsTableView> m_dropTarget;
    // As the destination.
    std::shared_ptr<OsDropSession> m_dropSession;
    OsTableViewDropProposal m_proposal;
    std::optional<OsIndexPath> m_destination;
    OsPoint m_dropPoint {};
    std::optional<OsIndexPath> m_highlightedRow;
    std::optional<OsIndexPath> m_springRow;
    std::shared_ptr<OsTimer> m_springTimer;
};
