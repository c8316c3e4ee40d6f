#include "OsCollectionView.h"
#include "OsEventDriver.h"
#include "OsRunLoop.h"
#include "OsTestSupport.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace OsOrthogonalScrollingTestsDetail {
using OrthoBehavior = OsCollectionLayoutSectionOrthogonalScrollingBehavior;

// Section 0 is a row of ten 320-point groups (10 apart, inset 20 on each
// side) that scrolls across; section 1 is a plain column below it.
struct OrthoRows : OsCollectionViewDataSource {
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 400, 600));
    std::shared_ptr<OsCollectionView> collection;

    explicit OrthoRows(OrthoBehavior behavior)
    {
        auto layout = OsCollectionViewCompositionalLayout::create([behavior](int64_t section, OsSize) {
            OsCollectionLayoutItem item { { OsCollectionLayoutDimension::fractionalWidthDimension(1), OsCollectionLayoutDimension::fractionalHeightDimension(1) } };
            OsCollectionLayoutSection s;
            if (section == 0) {
                s.group = OsCollectionLayoutGroup::horizontalGroupWithLayoutSize(
                    { OsCollectionLayoutDimension::absoluteDimension(320), OsCollectionLayoutDimension::absoluteDimension(100) }, { item });
                s.interGroupSpacing = 10;
                s.contentInsets = { 0, 20, 0, 20 };
                s.orthogonalScrollingBehavior = behavior;
            } else {
                s.group = OsCollectionLayoutGroup::horizontalGroupWithLayoutSize(
                    { OsCollectionLayoutDimension::fractionalWidthDimension(1), OsCollectionLayoutDimension::absoluteDimension(50) }, { item });
            }
            return s;
        });
        collection = OsCollectionView::create(OsRect(0, 0, 400, 600), layout);
        window->addSubview(collection);
        window->makeKeyAndVisible();
    }
    void attach(std::shared_ptr<OrthoRows> const& self) { collection->setDataSource(self); }

    int64_t numberOfSectionsInCollectionView(OsCollectionView&) override { return 2; }
    int64_t collectionViewNumberOfItemsInSection(OsCollectionView&, int64_t section) override { return section == 0 ? 10 : 20; }
    std::shared_ptr<OsCollectionViewCell> collectionViewCellForItemAtIndexPath(OsCollectionView& view, OsIndexPath path) override
    {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("cell", path);
        cell->setTag(path.section * 100 + path.item);
        return cell;
    }

    std::vector<int64_t> shownInRow()
    {
        collection->layoutIfNeeded();
        std::vector<int64_t> out;
        for (auto& cell : collection->visibleCells())
            if (cell->tag() < 100)
                out.push_back(cell->tag());
        std::sort(out.begin(), out.end());
        return out;
    }
};

std::shared_ptr<OrthoRows> OrthoMakeRows(OrthoBehavior behavior)
{
    auto rows = std::make_shared<OrthoRows>(behavior);
    rows->attach(rows);
    rows->collection->layoutIfNeeded();
    return rows;
}

void OrthoSettle(OsVirtualClockScope& clock)
{
    for (int i = 0; i < 20; ++i) {
        clock.advance(0.1);
        OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; });
    }
}
} // namespace OsOrthogonalScrollingTestsDetail

using namespace OsOrthogonalScrollingTestsDetail;

TEST(OsOrthogonalScrolling, TheRowScrollsOnItsOwnAndShowsItsOwnItems)
{
    auto rows = OrthoMakeRows(OrthoBehavior::Continuous);
    auto row = rows->collection->scrollViewForOrthogonalSection(0);
    ASSERT_TRUE(row);
    EXPECT_FALSE(rows->collection->scrollViewForOrthogonalSection(1));
    EXPECT_EQ(row->frame(), OsRect(0, 0, 400, 100));
    EXPECT_EQ(row->contentSize(), (OsSize { 20 + 10 * 320 + 9 * 10 + 20, 100 }));
    // Items 0 (20...340) and 1 (350...670) reach into the first 400 points.
    EXPECT_EQ(rows->shownInRow(), (std::vector<int64_t> { 0, 1 }));
    // The column below starts after the row.
    auto below = rows->collection->layoutAttributesForItemAtIndexPath({ 1, 0 });
    ASSERT_TRUE(below);
    EXPECT_EQ(below->frame, OsRect(0, 100, 400, 50));

    row->setContentOffset({ 1000, 0 });
    EXPECT_EQ(rows->shownInRow(), (std::vector<int64_t> { 3, 4 }));
    EXPECT_EQ(rows->collection->contentOffset(), (OsPoint { 0, 0 }));
    // A tap on the row finds the item drawn under it: x 100 is row x 1100.
    rows->collection->setAllowsSelection(true);
    OsEventDriver(rows->window).tap({ 100, 50 });
    EXPECT_EQ(rows->collection->indexPathsForSelectedItems(), (std::vector<OsIndexPath> { { 0, 3 } }));
    // Scrolling to an item brings the row round to it.
    rows->collection->scrollToItemAtIndexPath({ 0, 8 }, OsCollectionView::ScrollPosition::Top, false);
    EXPECT_LE(row->contentOffset().x, 20 + 8 * 330);
    EXPECT_GE(row->contentOffset().x + 400, 20 + 8 * 330 + 320);
}

TEST(OsOrthogonalScrolling, DragsComeToRestWhereTheBehaviourSays)
{
    struct Case {
        char const* name;
        OrthoBehavior behavior;
        OsPoint from, to;
        double duration;
        double rest;
    };
    // A quick drag of 100 points leftwards (velocity 400 points a second)
    // and a slow one (100 a second).
    Case const cases[] = {
        { "group paging: a flick goes on one group", OrthoBehavior::GroupPaging, { 300, 50 }, { 200, 50 }, 0.25, 330 },
        { "group paging: a slow drag settles back", OrthoBehavior::GroupPaging, { 300, 50 }, { 200, 50 }, 1.0, 0 },
        { "centred group paging", OrthoBehavior::GroupPagingCentered, { 300, 50 }, { 200, 50 }, 0.25, 310 },
        { "paging by the view's width", OrthoBehavior::Paging, { 300, 50 }, { 200, 50 }, 0.25, 400 },
        { "continuous to a group's leading edge", OrthoBehavior::ContinuousGroupLeadingBoundary, { 300, 50 }, { 200, 50 }, 0.25, 330 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        OsVirtualClockScope clock;
        auto rows = OrthoMakeRows(c.behavior);
        auto row = rows->collection->scrollViewForOrthogonalSection(0);
        OsEventDriver(rows->window).drag(c.from, c.to, c.duration);
        OrthoSettle(clock);
        EXPECT_DOUBLE_EQ(row->contentOffset().x, c.rest);
        EXPECT_EQ(rows->collection->contentOffset(), (OsPoint { 0, 0 }));
    }
    // Continuous scrolling decelerates past the end of the drag and stops
    // where it stops; a vertical drag on the row scrolls the collection.
    OsVirtualClockScope clock;
    auto rows = OrthoMakeRows(OrthoBehavior::Continuous);
    auto row = rows->collection->scrollViewForOrthogonalSection(0);
    OsEventDriver(rows->window).drag({ 300, 50 }, { 200, 50 }, 0.25);
    OrthoSettle(clock);
    EXPECT_GT(row->contentOffset().x, 150);
    double x = row->contentOffset().x;
    OsEventDriver(rows->window).drag({ 200, 80 }, { 200, 20 }, 1.0);
    OrthoSettle(clock);
    EXPECT_EQ(row->contentOffset().x, x);
    EXPECT_GT(rows->collection->contentOffset().y, 0);
}
