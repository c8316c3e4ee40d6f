#include "OsTableViewDragDrop.h"

#include "OsEvent.h"
#include "OsGestureRecognizer.h"
#include "OsLog.h"
#include "OsRunLoop.h"
#include "OsTableView.h"
#include "OsWindow.h"

#include <cmath>

namespace OsTableViewDragDropDetail {
OsLog const& log()
{
    static OsLog const* log = new OsLog("com.kestrane.Folira", "OsTableViewDragDrop");
    return *log;
}
// A pointer drags a row once it has moved this far while pressed; a finger
// first holds the row still for the lift delay.
constexpr double pointerDragDistance = 6;
constexpr double touchLiftDelay = 0.5;
constexpr double touchSlop = 10;
}

// MARK: - Coordinator

std::shared_ptr<OsTableViewDropCoordinator> OsTableViewDropCoordinator::create(std::vector<OsTableViewDropItem> items,
    std::optional<OsIndexPath> destinationIndexPath, OsTableViewDropProposal proposal, std::shared_ptr<OsDropSession> session)
{
    auto coordinator = std::shared_ptr<OsTableViewDropCoordinator>(new OsTableViewDropCoordinator);
    coordinator->m_items = std::move(items);
    coordinator->m_destinationIndexPath = destinationIndexPath;
    coordinator->m_proposal = proposal;
    coordinator->m_session = std::move(session);
    return coordinator;
}

void OsTableViewDropCoordinator::dropItemIntoRowAtIndexPath(std::shared_ptr<OsDragItem> const& item, OsIndexPath indexPath, OsRect rect)
{
    m_placements.push_back({ item, indexPath, rect, true });
}

void OsTableViewDropCoordinator::dropItemToRowAtIndexPath(std::shared_ptr<OsDragItem> const& item, OsIndexPath indexPath)
{
    m_placements.push_back({ item, indexPath, std::nullopt, false });
}

// MARK: - Recogniser

// Recognises a row being picked up: a pointer pressed and moved a little,
// or a finger held still and then moved.
class OsTableViewDragGestureRecognizer : public OsGestureRecognizer {
public:
    static std::shared_ptr<OsTableViewDragGestureRecognizer> create(Action action)
    {
        auto recognizer = std::shared_ptr<OsTableViewDragGestureRecognizer>(new OsTableViewDragGestureRecognizer);
        recognizer->addTarget(std::move(action));
        return recognizer;
    }
    OsPoint startInWindow() const { return m_start; }
    // Tracking a touch that moving would turn into a drag.
    bool isReadyToLift() const { return state() == OsGestureRecognizerState::Possible && numberOfTouches() == 1 && (m_pointer || m_lifted); }

    void touchesBegan(OsTouchSet const& touches, OsEvent const& event) override
    {
        OsGestureRecognizer::touchesBegan(touches, event);
        if (numberOfTouches() != 1) {
            setState(OsGestureRecognizerState::Failed);
            return;
        }
        auto const& touch = touches.front();
        m_start = touch->locationInView(nullptr);
        m_pointer = touch->type() == OsTouchType::Pointer;
        if (!m_pointer)
            startTimer(OsTableViewDragDropDetail::touchLiftDelay, [this] {
                if (state() == OsGestureRecognizerState::Possible)
                    m_lifted = true;
            });
    }
    void touchesMoved(OsTouchSet const& touches, OsEvent const& event) override
    {
        OsGestureRecognizer::touchesMoved(touches, event);
        if (state() == OsGestureRecognizerState::Began || state() == OsGestureRecognizerState::Changed) {
            setState(OsGestureRecognizerState::Changed);
            return;
        }
        if (state() != OsGestureRecognizerState::Possible || touches.empty())
            return;
        auto now = touches.front()->locationInView(nullptr);
        double distance = std::hypot(now.x - m_start.x, now.y - m_start.y);
        if (m_pointer ? distance >= OsTableViewDragDropDetail::pointerDragDistance : m_lifted)
            setState(OsGestureRecognizerState::Began);
        else if (!m_pointer && distance > OsTableViewDragDropDetail::touchSlop)
            setState(OsGestureRecognizerState::Failed);
    }
    void touchesEnded(OsTouchSet const& touches, OsEvent const& event) override
    {
        OsGestureRecognizer::touchesEnded(touches, event);
        bool active = state() == OsGestureRecognizerState::Began || state() == OsGestureRecognizerState::Changed;
        setState(active ? OsGestureRecognizerState::Ended : OsGestureRecognizerState::Failed);
    }
    void touchesCancelled(OsTouchSet const& touches, OsEvent const& event) override
    {
        OsGestureRecognizer::touchesCancelled(touches, event);
        bool active = state() == OsGestureRecognizerState::Began || state() == OsGestureRecognizerState::Changed;
        setState(active ? OsGestureRecognizerState::Cancelled : OsGestureRecognizerState::Failed);
    }
    void reset() override
    {
        OsGestureRecognizer::reset();
        m_lifted = false;
        m_pointer = false;
    }

private:
    OsTableViewDragGestureRecognizer() = default;
    OsPoint m_start {};
    bool m_pointer { false };
    bool m_lifted { false };
};

// MARK: - Controller

std::shared_ptr<OsTableViewDragController> OsTableViewDragController::create(std::shared_ptr<OsTableView> const& table)
{
    auto controller = std::shared_ptr<OsTableViewDragController>(new OsTableViewDragController);
    controller->m_table = table;
    std::weak_ptr<OsTableViewDragController> weak = controller;
    controller->m_recognizer = OsTableViewDragGestureRecognizer::create([weak](OsGestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->handleRecognizer(recognizer);
    });
    controller->m_recognizer->setName("OsTableViewDrag");
    table->addGestureRecognizer(controller->m_recognizer);
    return controller;
}

std::shared_ptr<OsGestureRecognizer> OsTableViewDragController::recognizer() const
{
    return m_recognizer;
}

bool OsTableViewDragController::prepareDrag()
{
    auto table = m_table.lock();
    auto delegate = table ? table->dragDelegate() : nullptr;
    if (!table || !delegate || !table->dragInteractionEnabled() || table->isEditing())
        return false;
    auto window = table->window();
    auto start = std::static_pointer_cast<OsTableViewDragGestureRecognizer>(m_recognizer)->startInWindow();
    auto startInTable = window ? table->convertPointFromView(start, window.get()) : start;
    auto row = table->indexPathForRowAtPoint(startInTable);
    if (!row)
        return false;
    auto session = OsDragSession::create();
    session->setLocationInWindow(start);
    auto items = delegate->tableViewItemsForBeginningDragSessionAtIndexPath(*table, *session, *row);
    bool reorder = items.empty();
    if (reorder && !(table->canMoveRow(*row) && table->dataSource() && table->dataSource()->respondsToMoveRow()))
        return false;
    session->addItems(items);
    if (auto allows = delegate->tableViewDragSessionAllowsMoveOperation(*table, *session))
        session->setAllowsMoveOperation(*allows);
    if (auto restricted = delegate->tableViewDragSessionIsRestrictedToDraggingApplication(*table, *session))
        session->setRestrictedToDraggingApplication(*restricted);
    m_dragSession = session;
    m_sourceRow = row;
    m_reorder = reorder;
    auto dropSession = OsDropSession::create(session->items());
    dropSession->setLocalDragSession(session);
    m_outgoingDropSession = dropSession;
    return true;
}

void OsTableViewDragController::handleRecognizer(OsGestureRecognizer& recognizer)
{
    auto table = m_table.lock();
    if (!table)
        return;
    auto keepAlive = shared_from_this();
    switch (recognizer.state()) {
    case OsGestureRecognizerState::Began:
        beginDrag(*table);
        [[fallthrough]];
    case OsGestureRecognizerState::Changed:
        moveDrag(*table, recognizer.locationInView(nullptr));
        break;
    case OsGestureRecognizerState::Ended:
        moveDrag(*table, recognizer.locationInView(nullptr));
        finishDrag(*table, true);
        break;
    case OsGestureRecognizerState::Cancelled:
        finishDrag(*table, false);
        break;
    default:
        break;
    }
}

void OsTableViewDragController::beginDrag(OsTableView& table)
{
    if (!m_dragSession)
        return;
    m_dragActive = true;
    if (auto delegate = table.dragDelegate())
        delegate->tableViewDragSessionWillBegin(table, *m_dragSession);
    // The lifted row follows the pointer above everything in the window;
    // the row left behind is dimmed.
    auto window = table.window();
    auto cell = m_sourceRow ? table.cellForRowAtIndexPath(*m_sourceRow) : nullptr;
    if (window && m_sourceRow) {
        auto frame = table.convertRectToView(table.rectForRowAtIndexPath(*m_sourceRow), window.get());
        m_preview = OsView::create(frame);
        m_preview->setBackgroundColor(OsColor::secondarySystemBackgroundColor());
        m_preview->setAlpha(0.85);
        m_preview->setUserInteractionEnabled(false);
        m_preview->layer()->setCornerRadius(8);
        window->addSubview(m_preview);
        auto start = m_dragSession->locationInWindow();
        m_grabOffset = { start.x - frame.origin.x, start.y - frame.origin.y };
    }
    if (cell) {
        m_sourceCell = cell;
        m_sourceCellAlpha = cell->alpha();
        cell->setAlpha(0.4);
    }
}

std::shared_ptr<OsTableView> OsTableViewDragController::dropTargetAt(OsTableView& source, OsPoint locationInWindow) const
{
    auto window = source.window();
    if (!window)
        return nullptr;
    for (auto hit = window->hitTest(locationInWindow, nullptr); hit; hit = hit->superview())
        if (auto table = std::dynamic_pointer_cast<OsTableView>(hit); table && table->dropDelegate())
            return table;
    return nullptr;
}

void OsTableViewDragController::moveDrag(OsTableView& source, OsPoint locationInWindow)
{
    if (!m_dragActive || !m_dragSession)
        return;
    m_dragSession->setLocationInWindow(locationInWindow);
    m_outgoingDropSession->setLocationInWindow(locationInWindow);
    if (m_preview)
        m_preview->setFrame(OsRect({ locationInWindow.x - m_grabOffset.x, locationInWindow.y - m_grabOffset.y }, m_preview->frame().size));
    auto target = dropTargetAt(source, locationInWindow);
    auto current = m_dropTarget.lock();
    if (target != current) {
        if (current)
            current->m_dragController->dropSessionExited();
        m_dropTarget.reset();
        if (target && target->m_dragController->dropSessionEntered(m_outgoingDropSession))
            m_dropTarget = target;
    }
    if (auto now = m_dropTarget.lock())
        now->m_dragController->dropSessionMoved(locationInWindow);
}

void OsTableViewDragController::finishDrag(OsTableView& source, bool dropped)
{
    if (!m_dragActive)
        return;
    m_dragActive = false;
    if (auto target = m_dropTarget.lock()) {
        auto controller = target->m_dragController;
        if (dropped && controller->isProposalPerformable())
            controller->performDrop(m_sourceRow, m_reorder, source);
        else
            controller->dropSessionExited(false);
        controller->dropSessionEnded();
    }
    m_dropTarget.reset();
    if (m_preview)
        m_preview->removeFromSuperview();
    m_preview.reset();
    if (auto cell = m_sourceCell.lock())
        cell->setAlpha(m_sourceCellAlpha);
    m_sourceCell.reset();
    auto session = std::exchange(m_dragSession, nullptr);
    m_outgoingDropSession.reset();
    m_sourceRow.reset();
    if (auto delegate = source.dragDelegate(); delegate && session)
        delegate->tableViewDragSessionDidEnd(source, *session);
}

// MARK: Destination side

bool OsTableViewDragController::dropSessionEntered(std::shared_ptr<OsDropSession> const& session)
{
    auto table = m_table.lock();
    auto delegate = table ? table->dropDelegate() : nullptr;
    if (!delegate || !delegate->tableViewCanHandleDropSession(*table, *session))
        return false;
    m_dropSession = session;
    m_proposal = {};
    m_destination.reset();
    delegate->tableViewDropSessionDidEnter(*table, *session);
    return true;
}

void OsTableViewDragController::dropSessionMoved(OsPoint locationInWindow)
{
    auto table = m_table.lock();
    auto delegate = table ? table->dropDelegate() : nullptr;
    if (!delegate || !m_dropSession)
        return;
    auto window = table->window();
    OsPoint point = window ? table->convertPointFromView(locationInWindow, window.get()) : locationInWindow;
    m_dropPoint = point;
    auto destination = table->indexPathForRowAtPoint(point);
    auto proposal = delegate->tableViewDropSessionDidUpdateWithDestinationIndexPath(*table, *m_dropSession, destination);
    if (proposal.intent == OsTableViewDropIntent::Automatic) {
        // Near a row's middle the drop goes into it, near its edges between rows.
        proposal.intent = OsTableViewDropIntent::InsertAtDestinationIndexPath;
        if (destination) {
            auto rect = table->rectForRowAtIndexPath(*destination);
            double offset = point.y - rect.origin.y;
            if (offset > rect.size.height * 0.25 && offset < rect.size.height * 0.75)
                proposal.intent = OsTableViewDropIntent::InsertIntoDestinationIndexPath;
        }
    }
    if (!m_dropSession->localDragSession() && proposal.operation == OsDropOperation::Move)
        proposal.operation = OsDropOperation::Copy; // only this application's own drags move
    m_proposal = proposal;
    m_destination = destination;
    bool into = proposal.intent == OsTableViewDropIntent::InsertIntoDestinationIndexPath && isProposalPerformable();
    highlightRow(into ? destination : std::nullopt);
    updateSpringLoading(destination);
}

bool OsTableViewDragController::isProposalPerformable() const
{
    return m_proposal.operation == OsDropOperation::Copy || m_proposal.operation == OsDropOperation::Move;
}

void OsTableViewDragController::highlightRow(std::optional<OsIndexPath> row)
{
    auto table = m_table.lock();
    if (!table || row == m_highlightedRow)
        return;
    if (m_highlightedRow)
        if (auto cell = table->cellForRowAtIndexPath(*m_highlightedRow))
            cell->setHighlighted(false);
    m_highlightedRow = row;
    if (row)
        if (auto cell = table->cellForRowAtIndexPath(*row))
            cell->setHighlighted(true);
}

void OsTableViewDragController::updateSpringLoading(std::optional<OsIndexPath> row)
{
    if (row == m_springRow)
        return;
    if (m_springTimer)
        m_springTimer->invalidate();
    m_springTimer.reset();
    m_springRow = row;
    auto table = m_table.lock();
    if (!row || !table || !table->isSpringLoaded())
        return;
    std::weak_ptr<OsTableViewDragController> weak = shared_from_this();
    m_springTimer = OsTimer::scheduledTimer(OsSeconds(OsTableView::springLoadingDelay), false, [weak, row = *row](OsTimer&) {
        auto self = weak.lock();
        if (self && self->m_springRow == row)
            self->springLoadRow(row);
    });
}

void OsTableViewDragController::springLoadRow(OsIndexPath row)
{
    auto table = m_table.lock();
    if (!table || !m_dropSession || !table->isSpringLoaded())
        return;
    OsSpringLoadedInteractionContext context { m_dropPoint, m_dropSession->localDragSession() };
    if (auto delegate = table->delegate(); delegate && !delegate->tableViewShouldSpringLoadRowAtIndexPathWithContext(*table, row, context))
        return;
    OsTableViewDragDropDetail::log().debug("Spring-loading row {}:{}", row.section, row.item);
    // Hovering long enough over a row opens it as a tap would.
    table->userSelect(row);
}

void OsTableViewDragController::dropSessionExited(bool tellDelegate)
{
    highlightRow(std::nullopt);
    updateSpringLoading(std::nullopt);
    auto table = m_table.lock();
    auto delegate = table ? table->dropDelegate() : nullptr;
    if (tellDelegate && delegate && m_dropSession)
        delegate->tableViewDropSessionDidExit(*table, *m_dropSession);
    if (tellDelegate)
        m_dropSession.reset();
}

void OsTableViewDragController::dropSessionEnded()
{
    highlightRow(std::nullopt);
    updateSpringLoading(std::nullopt);
    auto table = m_table.lock();
    auto session = std::exchange(m_dropSession, nullptr);
    auto delegate = table ? table->dropDelegate() : nullptr;
    if (delegate && session)
        delegate->tableViewDropSessionDidEnd(*table, *session);
}

void OsTableViewDragController::performDrop(std::optional<OsIndexPath> sourceRow, bool reorder, OsTableView& source)
{
    auto table = m_table.lock();
    if (!table || !m_dropSession)
        return;
    highlightRow(std::nullopt);
    updateSpringLoading(std::nullopt);
    bool sameTable = table.get() == &source;
    if (reorder) {
        // A row dragged within its own table: the table moves it through
        // its data source; a drop elsewhere carries nothing.
        if (sameTable && sourceRow && m_proposal.operation == OsDropOperation::Move
            && m_proposal.intent == OsTableViewDropIntent::InsertAtDestinationIndexPath)
            table->moveRowByDrag(*sourceRow, m_dropPoint);
        return;
    }
    std::vector<OsTableViewDropItem> items;
    for (auto const& item : m_dropSession->items())
        items.push_back({ item, sameTable ? sourceRow : std::nullopt });
    auto coordinator = OsTableViewDropCoordinator::create(std::move(items), m_destination, m_proposal, m_dropSession);
    if (auto delegate = table->dropDelegate())
        delegate->tableViewPerformDropWithCoordinator(*table, *coordinator);
}

bool OsTableViewDragController::claimsTouches() const
{
    auto table = m_table.lock();
    if (!table || !table->dragDelegate() || !table->dragInteractionEnabled() || table->isEditing())
        return false;
    return std::static_pointer_cast<OsTableViewDragGestureRecognizer>(m_recognizer)->isReadyToLift();
}

bool OsTableViewDragController::hasActiveDrag() const
{
    return m_dragActive;
}

bool OsTableViewDragController::hasActiveDrop() const
{
    return m_dropSession != nullptr;
}
