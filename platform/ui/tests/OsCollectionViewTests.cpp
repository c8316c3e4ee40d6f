#include "OsCollectionViewDiffableDataSource.h"
#include "OsEventDriver.h"
#include "OsLabel.h"
#include "OsTestSupport.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsCollectionViewTestsDetail {
using Source = OsCollectionViewDiffableDataSource<std::string, std::string>;
using Snapshot = Source::Snapshot;

struct Shelf {
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 320, 400));
    std::shared_ptr<OsCollectionViewFlowLayout> layout = OsCollectionViewFlowLayout::create();
    std::shared_ptr<OsCollectionView> collection;
    std::shared_ptr<Source> source;
    int cellsMade = 0;

    Shelf()
    {
        layout->itemSize = { 100, 100 };
        layout->minimumInteritemSpacing = 10;
        layout->minimumLineSpacing = 10;
        collection = OsCollectionView::create(OsRect(0, 0, 320, 400), layout);
        collection->registerCell("book", [this] {
            ++cellsMade;
            auto cell = OsCollectionViewCell::create();
            cell->contentView()->addSubview(OsLabel::create());
            return cell;
        });
        source = Source::create(collection, [](OsCollectionView& view, OsIndexPath path, std::string const& item) {
            auto cell = view.dequeueReusableCellWithReuseIdentifier("book", path);
            std::static_pointer_cast<OsLabel>(cell->contentView()->subviews().front())->setText(item);
            return cell;
        });
        window->addSubview(collection);
        window->makeKeyAndVisible();
    }
    // The titles on screen, in reading order (top to bottom, left to right).
    std::vector<std::string> shown()
    {
        collection->layoutIfNeeded();
        auto cells = collection->visibleCells();
        std::sort(cells.begin(), cells.end(), [](auto const& a, auto const& b) {
            return std::pair(a->frame().minY(), a->frame().minX()) < std::pair(b->frame().minY(), b->frame().minX());
        });
        std::vector<std::string> out;
        for (auto& cell : cells)
            out.push_back(std::static_pointer_cast<OsLabel>(cell->contentView()->subviews().front())->text());
        return out;
    }
};

Snapshot snapshotOf(std::vector<std::string> const& items)
{
    Snapshot snapshot;
    snapshot.appendSectionsWithIdentifiers({ "main" });
    snapshot.appendItemsWithIdentifiers(items);
    return snapshot;
}

// Simple counting data source for the error path.
class CountingSource : public OsCollectionViewDataSource {
public:
    std::vector<int64_t> counts { 3, 2 };
    int64_t numberOfSectionsInCollectionView(OsCollectionView&) override { return int64_t(counts.size()); }
    int64_t collectionViewNumberOfItemsInSection(OsCollectionView&, int64_t section) override { return counts[size_t(section)]; }
    std::shared_ptr<OsCollectionViewCell> collectionViewCellForItemAtIndexPath(OsCollectionView&, OsIndexPath) override { return OsCollectionViewCell::create(); }
};
} // namespace OsCollectionViewTestsDetail

using namespace OsCollectionViewTestsDetail;

TEST(OsCollectionView, SnapshotWithInsertsDeletesAndMovesShowsTheRightCells)
{
    Shelf shelf;
    shelf.source->applySnapshot(snapshotOf({ "A", "B", "C", "D", "E", "F" }), false);
    EXPECT_EQ(shelf.shown(), (std::vector<std::string> { "A", "B", "C", "D", "E", "F" }));
    EXPECT_EQ(shelf.collection->cellForItemAtIndexPath({ 0, 4 })->frame(), OsRect(110, 110, 100, 100));

    shelf.collection->selectItemAtIndexPath(OsIndexPath { 0, 4 }, false, OsCollectionView::ScrollPosition::None); // "E"
    auto next = snapshotOf({ "F", "A", "X", "C", "E", "Y" }); // B and D gone, F moved to the front, X and Y new
    auto updates = OsCollectionDifference(shelf.source->snapshot(), next);
    EXPECT_EQ(updates.deletedItems, (std::vector<OsIndexPath> { { 0, 1 }, { 0, 3 } }));
    EXPECT_EQ(updates.insertedItems, (std::vector<OsIndexPath> { { 0, 2 }, { 0, 5 } }));
    EXPECT_EQ(updates.movedItems.size(), 1u);
    EXPECT_EQ(updates.movedItems[0], std::pair(OsIndexPath { 0, 5 }, OsIndexPath { 0, 0 }));

    int completions = 0;
    shelf.source->applySnapshot(next, true, [&] { ++completions; });
    EXPECT_EQ(shelf.shown(), (std::vector<std::string> { "F", "A", "X", "C", "E", "Y" }));
    EXPECT_EQ(shelf.collection->indexPathsForSelectedItems(), (std::vector<OsIndexPath> { OsIndexPath { 0, 4 } })) << "E stays selected";
    EXPECT_EVENTUALLY(completions == 1);
    EXPECT_LE(shelf.cellsMade, 8) << "cells are reused, not made for every update";

    // Sections come and go; items move between them.
    Snapshot two;
    two.appendSectionsWithIdentifiers({ "new", "main" });
    two.appendItemsWithIdentifiers({ "E", "Z" }, std::string("new"));
    two.appendItemsWithIdentifiers({ "F", "A", "C" }, std::string("main"));
    shelf.source->applySnapshot(two, false);
    EXPECT_EQ(shelf.collection->numberOfSections(), 2);
    EXPECT_EQ(shelf.source->itemIdentifierForIndexPath({ 1, 2 }), std::optional<std::string>("C"));
    EXPECT_EQ(shelf.shown(), (std::vector<std::string> { "E", "Z", "F", "A", "C" }));
}

TEST(OsCollectionView, InconsistentBatchUpdateIsRefusedNamingTheSection)
{
    auto layout = OsCollectionViewFlowLayout::create();
    auto collection = OsCollectionView::create(OsRect(0, 0, 320, 400), layout);
    auto source = std::make_shared<CountingSource>();
    collection->setDataSource(source);
    collection->layoutIfNeeded();
    ASSERT_EQ(collection->visibleCells().size(), 5u);

    source->counts = { 3, 3 }; // one more item in section 1, but no insert announced
    OsCollectionViewUpdates updates;
    updates.deletedItems = { { 0, 0 } };
    updates.insertedItems = { { 0, 2 } };
    auto status = collection->performBatchUpdates(updates);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code(), int64_t(OsCollectionViewError::InconsistentUpdate));
    EXPECT_NE(status.error().localizedDescription().find("invalid number of items in section 1"), std::string::npos) << status.error().localizedDescription();
    EXPECT_EQ(collection->numberOfItemsInSection(1), 2) << "the old data stays on screen";

    updates.insertedItems.push_back({ 1, 2 });
    EXPECT_TRUE(collection->performBatchUpdates(updates));
    EXPECT_EQ(collection->numberOfItemsInSection(1), 3);

    // An index outside the old data is refused too.
    OsCollectionViewUpdates outside;
    outside.deletedItems = { { 0, 7 } };
    EXPECT_FALSE(collection->performBatchUpdates(outside));
}

TEST(OsCollectionView, TapsSelectAndScrollingReusesAndPrefetches)
{
    struct Prefetcher : OsCollectionViewDataSourcePrefetching {
        std::set<OsIndexPath> asked;
        void collectionViewPrefetchItemsAtIndexPaths(OsCollectionView&, std::vector<OsIndexPath> const& paths) override { asked.insert(paths.begin(), paths.end()); }
    };
    struct Delegate : OsCollectionViewDelegate {
        std::vector<OsIndexPath> selected;
        void collectionViewDidSelectItemAtIndexPath(OsCollectionView&, OsIndexPath path) override { selected.push_back(path); }
    };
    Shelf shelf;
    std::vector<std::string> items;
    for (int i = 0; i < 60; ++i)
        items.push_back("book " + std::to_string(i));
    auto prefetcher = std::make_shared<Prefetcher>();
    auto delegate = std::make_shared<Delegate>();
    shelf.collection->setPrefetchDataSource(prefetcher);
    shelf.collection->setDelegate(delegate);
    shelf.source->applySnapshot(snapshotOf(items), false);
    shelf.collection->layoutIfNeeded();
    EXPECT_EQ(shelf.collection->contentSize(), (OsSize { 320, 20 * 110 - 10 }));
    EXPECT_TRUE(prefetcher->asked.count({ 0, 15 })) << "the next screen is prefetched";

    OsEventDriver driver(shelf.window);
    driver.tap({ 160, 150 }); // second row, middle column
    EXPECT_EQ(delegate->selected, (std::vector<OsIndexPath> { OsIndexPath { 0, 4 } }));
    EXPECT_TRUE(shelf.collection->cellForItemAtIndexPath({ 0, 4 })->isSelected());

    int made = shelf.cellsMade;
    shelf.collection->setContentOffset({ 0, 1100 });
    auto shown = shelf.shown();
    EXPECT_EQ(shown.front(), "book 30");
    EXPECT_LE(shelf.cellsMade - made, 3) << "scrolled-away cells are reused";
}
