#include "OsButton.h"
#include "OsConstants.h"
#include "OsEventDriver.h"
#include "OsTableView.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace OsTableViewTestsDetail {
// A cell that notes the state changes it is told of.
class TableRecordingCell : public OsTableViewCell {
public:
    static std::shared_ptr<TableRecordingCell> make()
    {
        auto cell = std::shared_ptr<TableRecordingCell>(new TableRecordingCell);
        cell->setUpCell();
        return cell;
    }
    void willTransitionToState(OsTableViewCellStateMask mask) override { states.push_back(mask); }
    std::vector<OsTableViewCellStateMask> states;

private:
    TableRecordingCell() : OsTableViewCell(OsTableViewCellStyle::Default, "row") { }
};

struct TableShelf : OsTableViewDataSource, OsTableViewDelegate {
    std::vector<std::string> titles { "Fruit", "Veg" };
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> calls;
    std::vector<std::string> indexTitles;
    int64_t indexAnswer { 1 };
    int cellsMade { 0 };
    std::optional<OsIndexPath> refuse;
    std::shared_ptr<OsSwipeActionsConfiguration> trailing;
    bool answersTrailing { false };
    std::shared_ptr<OsWindow> window = OsWindow::create({ 0, 0, 320, 480 });
    std::shared_ptr<OsTableView> table = OsTableView::create({ 0, 0, 320, 480 });

    TableShelf()
    {
        std::vector<std::string> fruit, veg;
        for (int i = 0; i < 30; ++i)
            fruit.push_back("F" + std::to_string(i));
        for (int i = 0; i < 5; ++i)
            veg.push_back("V" + std::to_string(i));
        rows = { fruit, veg };
        table->registerCell("row", [this] {
            ++cellsMade;
            return TableRecordingCell::make();
        });
        window->addSubview(table);
        window->makeKeyAndVisible();
    }
    void attach(std::shared_ptr<TableShelf> const& self)
    {
        table->setDataSource(self);
        table->setDelegate(self);
        table->layoutIfNeeded();
    }
    std::vector<std::string> shown()
    {
        table->layoutIfNeeded();
        auto cells = table->visibleCells();
        std::sort(cells.begin(), cells.end(), [](auto const& a, auto const& b) { return a->frame().minY() < b->frame().minY(); });
        std::vector<std::string> out;
        for (auto& cell : cells)
            out.push_back(cell->textLabel()->text());
        return out;
    }
    OsPoint centreOfRow(OsIndexPath path)
    {
        OsRect rect = table->rectForRowAtIndexPath(path);
        return table->convertPointToView({ rect.midX(), rect.midY() }, nullptr);
    }

    int64_t numberOfSectionsInTableView(OsTableView&) override { return int64_t(rows.size()); }
    int64_t tableViewNumberOfRowsInSection(OsTableView&, int64_t s) override { return int64_t(rows[size_t(s)].size()); }
    std::shared_ptr<OsTableViewCell> tableViewCellForRowAtIndexPath(OsTableView& t, OsIndexPath p) override
    {
        auto cell = t.dequeueReusableCellWithIdentifier("row", p);
        cell->textLabel()->setText(rows[size_t(p.section)][size_t(p.row())]);
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(OsTableView&, int64_t s) override { return titles[size_t(s)]; }
    bool respondsToCommitEditingStyle() const override { return true; }
    void tableViewCommitEditingStyleForRowAtIndexPath(OsTableView& t, OsTableViewCellEditingStyle style, OsIndexPath p) override
    {
        calls.push_back(std::string(style == OsTableViewCellEditingStyle::Delete ? "commit delete " : "commit insert ") + rows[size_t(p.section)][size_t(p.row())]);
        if (style == OsTableViewCellEditingStyle::Delete) {
            rows[size_t(p.section)].erase(rows[size_t(p.section)].begin() + p.row());
            EXPECT_TRUE(t.deleteRowsAtIndexPaths({ p }));
        }
    }
    bool respondsToMoveRow() const override { return true; }
    std::optional<bool> tableViewCanMoveRowAtIndexPath(OsTableView&, OsIndexPath p) override { return p.section == 0; }
    void tableViewMoveRowAtIndexPathToIndexPath(OsTableView&, OsIndexPath from, OsIndexPath to) override
    {
        auto& fromRows = rows[size_t(from.section)];
        std::string moved = fromRows[size_t(from.row())];
        fromRows.erase(fromRows.begin() + from.row());
        rows[size_t(to.section)].insert(rows[size_t(to.section)].begin() + to.row(), moved);
        calls.push_back("move " + moved + " to " + std::to_string(to.section) + "." + std::to_string(to.row()));
    }
    std::vector<std::string> sectionIndexTitlesForTableView(OsTableView&) override { return indexTitles; }
    int64_t tableViewSectionForSectionIndexTitleAtIndex(OsTableView&, std::string const&, int64_t) override { return indexAnswer; }

    std::optional<std::optional<OsIndexPath>> tableViewWillSelectRowAtIndexPath(OsTableView&, OsIndexPath p) override
    {
        calls.push_back("will select " + std::to_string(p.row()));
        if (refuse && *refuse == p)
            return std::optional<OsIndexPath> {};
        return std::nullopt;
    }
    void tableViewDidSelectRowAtIndexPath(OsTableView&, OsIndexPath p) override { calls.push_back("did select " + std::to_string(p.row())); }
    void tableViewDidDeselectRowAtIndexPath(OsTableView&, OsIndexPath p) override { calls.push_back("did deselect " + std::to_string(p.row())); }
    std::optional<OsTableViewCellEditingStyle> tableViewEditingStyleForRowAtIndexPath(OsTableView&, OsIndexPath p) override
    {
        return p.section == 1 ? OsTableViewCellEditingStyle::Insert : OsTableViewCellEditingStyle::Delete;
    }
    std::optional<OsIndexPath> tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(OsTableView&, OsIndexPath, OsIndexPath proposed) override
    {
        // Rows stay among the fruit.
        return proposed.section == 0 ? proposed : OsIndexPath { 0, int64_t(rows[0].size()) - 1 };
    }
    std::optional<std::shared_ptr<OsSwipeActionsConfiguration>> tableViewTrailingSwipeActionsConfigurationForRowAtIndexPath(OsTableView&, OsIndexPath) override
    {
        if (!answersTrailing)
            return std::nullopt;
        return trailing;
    }
    void tableViewWillBeginEditingRowAtIndexPath(OsTableView&, OsIndexPath p) override { calls.push_back("begin editing " + std::to_string(p.row())); }
    void tableViewDidEndEditingRowAtIndexPath(OsTableView&, std::optional<OsIndexPath> p) override { calls.push_back("end editing " + std::to_string(p ? p->row() : -1)); }
};

std::shared_ptr<TableShelf> TableMakeShelf()
{
    auto shelf = std::make_shared<TableShelf>();
    shelf->attach(shelf);
    return shelf;
}
} // namespace OsTableViewTestsDetail

using namespace OsTableViewTestsDetail;

TEST(OsTableView, RowsUnderHeadersAreReusedAndSelectedByTaps)
{
    auto shelf = TableMakeShelf();
    auto& table = *shelf->table;
    // A titled header of 28 points, then rows of 44: eleven rows reach into
    // the first 480 points.
    auto shown = shelf->shown();
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown.front(), "F0");
    EXPECT_EQ(shown.back(), "F10");
    ASSERT_TRUE(table.headerViewForSection(0));
    EXPECT_EQ(table.headerViewForSection(0)->frame(), OsRect(0, 0, 320, 28));
    EXPECT_EQ(table.rectForRowAtIndexPath({ 1, 0 }), OsRect(0, 28 + 30 * 44 + 28, 320, 44));
    EXPECT_EQ(table.contentSize().height, 28 + 30 * 44 + 28 + 5 * 44);

    // Scrolled to the end, the cells are those that scrolled away.
    table.setContentOffset({ 0, table.maximumContentOffset().y });
    shown = shelf->shown();
    EXPECT_EQ(shown.back(), "V4");
    EXPECT_LE(shelf->cellsMade, 13);
    table.setContentOffset({ 0, 0 });
    table.layoutIfNeeded();

    OsTestScreen::tap(shelf->centreOfRow({ 0, 2 }));
    EXPECT_EQ(table.indexPathForSelectedRow(), (OsIndexPath { 0, 2 }));
    EXPECT_TRUE(table.cellForRowAtIndexPath({ 0, 2 })->isSelected());
    shelf->refuse = OsIndexPath { 0, 3 };
    OsTestScreen::tap(shelf->centreOfRow({ 0, 3 }));
    EXPECT_EQ(table.indexPathForSelectedRow(), (OsIndexPath { 0, 2 }));
    OsTestScreen::tap(shelf->centreOfRow({ 0, 4 }));
    EXPECT_EQ(table.indexPathsForSelectedRows(), (std::vector<OsIndexPath> { { 0, 4 } }));
    EXPECT_FALSE(table.cellForRowAtIndexPath({ 0, 2 })->isSelected());
    EXPECT_EQ(shelf->calls, (std::vector<std::string> { "will select 2", "did select 2", "will select 3", "will select 4", "did deselect 2", "did select 4" }));
}

TEST(OsTableView, BatchUpdatesMustMatchTheNewCounts)
{
    auto shelf = TableMakeShelf();
    auto& table = *shelf->table;
    shelf->rows[0].insert(shelf->rows[0].begin(), "New");
    shelf->rows[1].push_back("Extra"); // not announced
    auto status = table.insertRowsAtIndexPaths({ { 0, 0 } });
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().domain(), "OsTableViewErrorDomain");
    EXPECT_NE(status.error().localizedDescription().find("invalid number of rows in section 1"), std::string::npos) << status.error().localizedDescription();
    EXPECT_EQ(table.numberOfRowsInSection(0), 30) << "the old data stays";

    OsCollectionViewUpdates updates;
    updates.insertedItems = { { 0, 0 }, { 1, 5 } };
    ASSERT_TRUE(table.performBatchUpdates(updates));
    EXPECT_EQ(table.numberOfRowsInSection(0), 31);
    EXPECT_EQ(shelf->shown().front(), "New");
}

TEST(OsTableView, EditModeShowsControlsThatDeleteInsertAndReorder)
{
    auto shelf = TableMakeShelf();
    auto& table = *shelf->table;
    table.setEditing(true, false);
    auto cell = std::static_pointer_cast<TableRecordingCell>(table.cellForRowAtIndexPath({ 0, 1 }));
    // The edit control is a direct subview found by its class name.
    std::shared_ptr<OsView> control;
    for (auto const& view : cell->subviews())
        if (view->className() == "OsTableViewCellEditControl")
            control = view;
    ASSERT_TRUE(control);
    EXPECT_EQ(cell->states.back(), OsTableViewCellStateShowingEditControlMask);

    // Minus, then the confirmation, then the row is gone.
    OsRect controlFrame = control->convertRectToView(control->bounds(), nullptr);
    OsTestScreen::tap({ controlFrame.midX(), controlFrame.midY() });
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_EQ(cell->states.back(), OsTableViewCellStateShowingEditControlMask | OsTableViewCellStateShowingDeleteConfirmationMask);
    OsTestScreen::tap({ 300, shelf->centreOfRow({ 0, 1 }).y });
    EXPECT_EQ(shelf->calls, (std::vector<std::string> { "commit delete F1" }));
    EXPECT_EQ(shelf->shown()[1], "F2");

    // The reorder control drags a row; the delegate keeps it among the fruit.
    OsPoint grip = shelf->centreOfRow({ 0, 0 });
    grip.x = 300;
    OsEventDriver(shelf->window).drag(grip, { 300, shelf->centreOfRow({ 0, 3 }).y }, 0.5);
    EXPECT_EQ(shelf->calls.back(), "move F0 to 0.3");
    EXPECT_EQ(shelf->shown()[3], "F0");
    EXPECT_TRUE(table.moveRowByReorderControl({ 0, 0 }, { 10, table.rectForRowAtIndexPath({ 1, 2 }).midY() }));
    EXPECT_EQ(shelf->calls.back(), "move F2 to 0.28");
    EXPECT_FALSE(table.moveRowByReorderControl({ 1, 0 }, { 10, 10 })) << "vegetables do not move";

    // Insert style: the plus commits at once.
    table.scrollToRowAtIndexPath({ 1, 0 }, OsTableViewScrollPosition::Top, false);
    table.layoutIfNeeded();
    auto veg = table.cellForRowAtIndexPath({ 1, 0 });
    ASSERT_TRUE(veg);
    OsTestScreen::tap(veg->convertPointToView({ 22, 22 }, nullptr));
    EXPECT_EQ(shelf->calls.back(), "commit insert V0");

    table.setEditing(false, false);
    for (auto const& view : table.cellForRowAtIndexPath({ 1, 0 })->subviews())
        EXPECT_NE(view->className(), "OsTableViewCellEditControl");
}

TEST(OsTableView, SwipingARowShowsItsActions)
{
    auto shelf = TableMakeShelf();
    auto& table = *shelf->table;
    std::vector<std::string> handled;
    auto hide = OsContextualAction::contextualActionWithStyle(OsContextualActionStyle::Normal, "Hide",
        [&](OsContextualAction&, OsView&, OsContextualAction::Completion completion) {
            handled.push_back("hide");
            completion(true);
            completion(true); // a second call changes nothing
        });
    shelf->trailing = OsSwipeActionsConfiguration::configurationWithActions({ hide });
    shelf->trailing->setPerformsFirstActionWithFullSwipe(false);
    shelf->answersTrailing = true;

    // A full swipe only shows the action, as the configuration asks.
    OsPoint row = shelf->centreOfRow({ 0, 2 });
    OsEventDriver(shelf->window).drag({ 300, row.y }, { 10, row.y }, 0.3);
    EXPECT_EQ(table.indexPathOfRowShowingSwipeActions(), (OsIndexPath { 0, 2 }));
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(table.contentOffset().y, 0) << "a sideways swipe does not scroll";
    // The action's button sits at the trailing edge: tapping it runs it.
    OsTestScreen::tap({ 320 - OsTableView::swipeActionWidth / 2, row.y });
    EXPECT_EQ(handled, (std::vector<std::string> { "hide" }));
    EXPECT_FALSE(table.indexPathOfRowShowingSwipeActions());
    EXPECT_EQ(shelf->calls, (std::vector<std::string> { "begin editing 2", "end editing 2" }));

    // Without the delegate's actions, rows the data source deletes offer
    // Delete; a null configuration offers nothing.
    shelf->answersTrailing = false;
    ASSERT_TRUE(table.showSwipeActionsForRowAtIndexPath({ 0, 5 }));
    EXPECT_TRUE(table.performSwipeActionWithTitle("Delete"));
    EXPECT_EQ(std::vector<std::string>(shelf->calls.end() - 3, shelf->calls.end()),
        (std::vector<std::string> { "begin editing 5", "commit delete F5", "end editing 5" }));
    shelf->answersTrailing = true;
    shelf->trailing = nullptr;
    EXPECT_FALSE(table.showSwipeActionsForRowAtIndexPath({ 0, 6 }));
}

TEST(OsTableView, TheSectionIndexScrollsToTheSectionItNames)
{
    auto shelf = std::make_shared<TableShelf>();
    shelf->indexTitles = { "F", "V" };
    shelf->attach(shelf);
    auto& table = *shelf->table;
    ASSERT_EQ(table.sectionIndexTitles(), (std::vector<std::string> { "F", "V" }));
    table.touchSectionIndexTitleAtIndex(1);
    EXPECT_EQ(table.contentOffset().y, std::min(table.rectForSection(1).minY(), table.maximumContentOffset().y));
    // No section for the title: nothing moves.
    table.setContentOffset({ 0, 100 });
    shelf->indexAnswer = OsNotFound;
    table.touchSectionIndexTitleAtIndex(0);
    EXPECT_EQ(table.contentOffset().y, 100);
    // The strip is on the screen, over the rows at the trailing edge.
    auto hit = shelf->window->hitTest({ 315, 240 }, nullptr);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->accessibilityIdentifier(), "section-index");
}

TEST(OsTableView, ATableViewControllerIsItsTablesSourceAndClearsSelectionOnReturn)
{
    class Controller : public OsTableViewController {
    public:
        static std::shared_ptr<Controller> make() { return std::shared_ptr<Controller>(new Controller); }
        int64_t tableViewNumberOfRowsInSection(OsTableView&, int64_t) override { return 3; }

    private:
        Controller() : OsTableViewController(OsTableViewStyle::Grouped) { }
    };
    auto controller = Controller::make();
    auto table = controller->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->style(), OsTableViewStyle::Grouped);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    table->selectRowAtIndexPath(OsIndexPath { 0, 1 }, false, OsTableViewScrollPosition::None);
    controller->beginAppearanceTransition(true, false);
    controller->endAppearanceTransition();
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
}
