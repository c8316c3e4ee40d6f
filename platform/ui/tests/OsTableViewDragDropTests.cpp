#include "OsEventDriver.h"
#include "OsRunLoop.h"
#include "OsTableView.h"
#include "OsTableViewDragDrop.h"
#include "OsTestSupport.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsTableViewDragDropTestsDetail {
struct DraggedBook : OsObject {
    explicit DraggedBook(std::string title) : title(std::move(title)) { }
    std::string title;
};

// A list of rows that is the source and destination of drags, and records
// what the table asked of it.
struct DragList : OsTableViewDataSource, OsTableViewDelegate, OsTableViewDragDelegate, OsTableViewDropDelegate,
                  std::enable_shared_from_this<DragList> {
    std::vector<std::string> rows;
    std::vector<std::string> calls;
    std::shared_ptr<OsObject> localContext = std::make_shared<OsObject>();
    bool carriesItems { false };
    std::optional<int64_t> forbiddenRow;
    bool springLoads { true };
    std::shared_ptr<OsTableViewDropCoordinator> lastDrop;
    std::shared_ptr<OsTableView> table;

    DragList(std::vector<std::string> rows, OsRect frame) : rows(std::move(rows)), table(OsTableView::create(frame)) { }
    void attach()
    {
        table->setDataSource(shared_from_this());
        table->setDelegate(shared_from_this());
        table->setDragDelegate(shared_from_this());
        table->setDropDelegate(shared_from_this());
        table->layoutIfNeeded();
    }
    OsPoint centreOfRow(int64_t row)
    {
        OsRect rect = table->rectForRowAtIndexPath({ 0, row });
        return table->convertPointToView({ rect.midX(), rect.midY() }, nullptr);
    }

    int64_t tableViewNumberOfRowsInSection(OsTableView&, int64_t) override { return int64_t(rows.size()); }
    std::shared_ptr<OsTableViewCell> tableViewCellForRowAtIndexPath(OsTableView& t, OsIndexPath p) override
    {
        auto cell = t.dequeueReusableCellWithIdentifier("row", p);
        cell->textLabel()->setText(rows[size_t(p.row())]);
        return cell;
    }
    bool respondsToMoveRow() const override { return true; }
    void tableViewMoveRowAtIndexPathToIndexPath(OsTableView&, OsIndexPath from, OsIndexPath to) override
    {
        auto moved = rows[size_t(from.row())];
        rows.erase(rows.begin() + from.row());
        rows.insert(rows.begin() + to.row(), moved);
        calls.push_back("move " + moved + " to " + std::to_string(to.row()));
    }
    void tableViewDidSelectRowAtIndexPath(OsTableView&, OsIndexPath p) override { calls.push_back("select " + rows[size_t(p.row())]); }
    bool tableViewShouldSpringLoadRowAtIndexPathWithContext(OsTableView&, OsIndexPath, OsSpringLoadedInteractionContext&) override
    {
        return springLoads;
    }

    std::vector<std::shared_ptr<OsDragItem>> tableViewItemsForBeginningDragSessionAtIndexPath(OsTableView&, OsDragSession& session,
        OsIndexPath p) override
    {
        calls.push_back("lift " + rows[size_t(p.row())]);
        if (!carriesItems) {
            session.setLocalContext(localContext);
            return {};
        }
        auto item = OsDragItem::create(nullptr);
        item->setLocalObject(std::make_shared<DraggedBook>(rows[size_t(p.row())]));
        return { item };
    }
    void tableViewDragSessionWillBegin(OsTableView&, OsDragSession&) override { calls.push_back("drag began"); }
    void tableViewDragSessionDidEnd(OsTableView&, OsDragSession&) override { calls.push_back("drag ended"); }
    void tableViewDropSessionDidEnter(OsTableView&, OsDropSession&) override { calls.push_back("drop entered"); }
    void tableViewDropSessionDidExit(OsTableView&, OsDropSession&) override { calls.push_back("drop exited"); }
    void tableViewDropSessionDidEnd(OsTableView&, OsDropSession&) override { calls.push_back("drop ended"); }
    OsTableViewDropProposal tableViewDropSessionDidUpdateWithDestinationIndexPath(OsTableView&, OsDropSession& session,
        std::optional<OsIndexPath> destination) override
    {
        auto local = session.localDragSession();
        if (local && local->localContext() == localContext)
            return { OsDropOperation::Move, OsTableViewDropIntent::InsertAtDestinationIndexPath };
        if (!destination || destination->row() == forbiddenRow)
            return { OsDropOperation::Forbidden, OsTableViewDropIntent::InsertIntoDestinationIndexPath };
        return { OsDropOperation::Copy, OsTableViewDropIntent::InsertIntoDestinationIndexPath };
    }
    void tableViewPerformDropWithCoordinator(OsTableView& t, OsTableViewDropCoordinator& coordinator) override
    {
        lastDrop = std::static_pointer_cast<OsTableViewDropCoordinator>(coordinator.shared_from_this());
        auto destination = *coordinator.destinationIndexPath();
        for (auto const& item : coordinator.items()) {
            auto book = std::dynamic_pointer_cast<DraggedBook>(item.dragItem->localObject());
            calls.push_back("drop " + (book ? book->title : std::string("?")) + " into " + rows[size_t(destination.row())]);
            auto cell = t.cellForRowAtIndexPath(destination);
            coordinator.dropItemIntoRowAtIndexPath(item.dragItem, destination, cell ? cell->bounds() : OsRectZero);
        }
    }
};

struct DragFixture {
    OsVirtualClockScope clock;
    std::shared_ptr<OsWindow> window = OsWindow::create({ 0, 0, 640, 480 });
    std::shared_ptr<DragList> books = std::make_shared<DragList>(std::vector<std::string> { "A", "B", "C", "D" }, OsRect { 0, 0, 320, 480 });
    std::shared_ptr<DragList> shelves
        = std::make_shared<DragList>(std::vector<std::string> { "Finished", "Trip", "Poems", "Later" }, OsRect { 320, 0, 320, 480 });
    DragFixture()
    {
        window->addSubview(books->table);
        window->addSubview(shelves->table);
        window->makeKeyAndVisible();
        books->attach();
        shelves->attach();
    }
};
} // namespace OsTableViewDragDropTestsDetail

using namespace OsTableViewDragDropTestsDetail;

TEST(OsTableViewDragDrop, APointerDragReordersTheTablesOwnRows)
{
    DragFixture f;
    OsEventDriver pointer(f.window, OsTouchType::Pointer);
    auto touch = pointer.drag(f.books->centreOfRow(0), f.books->centreOfRow(2), 0.3, 10, false);
    EXPECT_TRUE(f.books->table->hasActiveDrag());
    EXPECT_TRUE(f.books->table->hasActiveDrop());
    pointer.touchUp(touch);
    EXPECT_EQ(f.books->rows, (std::vector<std::string> { "B", "C", "A", "D" }));
    EXPECT_EQ(f.books->calls,
        (std::vector<std::string> { "lift A", "drag began", "drop entered", "move A to 2", "drop ended", "drag ended" }));
    EXPECT_FALSE(f.books->table->hasActiveDrag());
    EXPECT_FALSE(f.books->table->hasActiveDrop());
    // The table shows the new order, and the lifted row's preview is gone.
    f.books->table->layoutIfNeeded();
    EXPECT_EQ(f.books->table->cellForRowAtIndexPath({ 0, 2 })->textLabel()->text(), "A");
    EXPECT_EQ(f.window->subviews().size(), 2u);
    EXPECT_TRUE(f.shelves->calls.empty()) << "the other table never saw the drag";
}

TEST(OsTableViewDragDrop, ItemsDropIntoAnotherTablesRowUnlessForbidden)
{
    DragFixture f;
    f.books->carriesItems = true;
    f.shelves->forbiddenRow = 0;
    OsEventDriver pointer(f.window, OsTouchType::Pointer);
    pointer.drag(f.books->centreOfRow(1), f.shelves->centreOfRow(2), 0.3, 10);
    EXPECT_EQ(f.shelves->calls, (std::vector<std::string> { "drop entered", "drop B into Poems", "drop ended" }));
    ASSERT_TRUE(f.shelves->lastDrop);
    EXPECT_EQ(f.shelves->lastDrop->proposal(),
        (OsTableViewDropProposal { OsDropOperation::Copy, OsTableViewDropIntent::InsertIntoDestinationIndexPath }));
    ASSERT_EQ(f.shelves->lastDrop->items().size(), 1u);
    EXPECT_FALSE(f.shelves->lastDrop->items()[0].sourceIndexPath) << "the row came from another table";
    ASSERT_EQ(f.shelves->lastDrop->placements().size(), 1u);
    EXPECT_TRUE(f.shelves->lastDrop->placements()[0].intoRow);
    EXPECT_EQ(f.books->rows, (std::vector<std::string> { "A", "B", "C", "D" })) << "a copy leaves the source alone";

    // Onto the forbidden row: nothing is dropped, the sessions still end.
    f.shelves->calls.clear();
    f.books->calls.clear();
    pointer.drag(f.books->centreOfRow(3), f.shelves->centreOfRow(0), 0.3, 10);
    EXPECT_EQ(f.shelves->calls, (std::vector<std::string> { "drop entered", "drop ended" }));
    // The source table was a drop target too until the drag left it.
    EXPECT_EQ(f.books->calls, (std::vector<std::string> { "lift D", "drag began", "drop entered", "drop exited", "drag ended" }));

    // Leaving a table on the way tells it the drop went elsewhere.
    f.shelves->calls.clear();
    auto touch = pointer.drag(f.books->centreOfRow(0), f.shelves->centreOfRow(1), 0.2, 5, false);
    pointer.touchMove(touch, f.books->centreOfRow(1));
    pointer.touchUp(touch);
    EXPECT_EQ(f.shelves->calls, (std::vector<std::string> { "drop entered", "drop exited" }));
}

TEST(OsTableViewDragDrop, HoveringOverASpringLoadedRowOpensIt)
{
    DragFixture f;
    f.books->carriesItems = true;
    f.shelves->table->setSpringLoaded(true);
    EXPECT_TRUE(f.shelves->table->isSpringLoaded());
    OsEventDriver pointer(f.window, OsTouchType::Pointer);
    auto touch = pointer.drag(f.books->centreOfRow(0), f.shelves->centreOfRow(3), 0.2, 5, false);
    EXPECT_TRUE(f.shelves->table->cellForRowAtIndexPath({ 0, 3 })->isHighlighted());
    f.clock.advance(OsTableView::springLoadingDelay + 0.1);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !f.shelves->calls.empty() && f.shelves->calls.back() == "select Later"; }));
    pointer.touchUp(touch);

    // A row the delegate keeps closed, and a table that is not spring-loaded.
    f.shelves->calls.clear();
    f.shelves->springLoads = false;
    touch = pointer.drag(f.books->centreOfRow(0), f.shelves->centreOfRow(2), 0.2, 5, false);
    f.clock.advance(OsTableView::springLoadingDelay + 0.1);
    ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; }));
    pointer.touchUp(touch);
    EXPECT_EQ(std::count(f.shelves->calls.begin(), f.shelves->calls.end(), "select Poems"), 0);
}

TEST(OsTableViewDragDrop, AFingerLiftsARowOnlyAfterHoldingIt)
{
    DragFixture f;
    OsEventDriver finger(f.window, OsTouchType::Direct);
    // A quick finger movement scrolls instead of dragging.
    finger.drag(f.books->centreOfRow(0), f.books->centreOfRow(2), 0.2, 5);
    EXPECT_EQ(f.books->rows, (std::vector<std::string> { "A", "B", "C", "D" }));
    EXPECT_TRUE(f.books->calls.empty());
    f.clock.advance(2); // the table settles back
    ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; }));
    // Held first, the row is picked up and moved.
    auto touch = finger.touchDown(f.books->centreOfRow(0));
    finger.touchMove(touch, f.books->centreOfRow(0), 0.6);
    f.clock.advance(0.01);
    ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; }));
    finger.touchMove(touch, f.books->centreOfRow(1));
    finger.touchMove(touch, f.books->centreOfRow(3));
    finger.touchUp(touch);
    EXPECT_EQ(f.books->rows, (std::vector<std::string> { "B", "C", "D", "A" }));
}
