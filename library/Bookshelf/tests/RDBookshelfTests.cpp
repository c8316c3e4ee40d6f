// The bookshelf: the tap decision, sort modes and section geometry, change
// batches of the books data source, and the chosen sort mode across runs.
#include "RDLibraryBookshelfBooksDataSource.h"
#include "RDLibraryBookshelfSupplementaryDataSource.h"
#include "RDLibraryBookshelfCollectionViewController.h"
#include "RDLibraryBookshelfSectionHeader.h"
#include "RDLibraryBookshelfTapDecision.h"
#include "RDLibraryBookshelfViewConfiguration.h"
#include "RDLibrarySortByMode.h"

#include "RDAppURLHandlingDelegate.h"

#include "OsNavigationController.h"
#include "OsTestSupport.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace RDBookshelfTestsDetail {
RDLibraryAsset book(std::string id, std::string title, std::string author = {}, std::optional<double> openedDaysAgo = std::nullopt)
{
    RDLibraryAsset asset;
    asset.assetID = std::move(id);
    asset.title = std::move(title);
    asset.author = std::move(author);
    asset.state = 1;
    asset.path = "/books/" + asset.assetID + ".epub";
    if (openedDaysAgo)
        asset.lastOpenDate = OsDate { 1000000 - *openedDaysAgo * 86400 };
    return asset;
}

struct SortModes : RDLibraryBookshelfSortModeProviding {
    std::shared_ptr<RDLibrarySortByMode> mode = RDLibrarySortByMode::makeMode(RDLibrarySortModeTitle);
    std::shared_ptr<RDLibrarySortByMode> currentSortMode() const override { return mode; }
};

struct Recorder : RDLibraryBookshelfBooksDataSourceDelegate {
    std::vector<RDLibraryBookshelfChanges> batches;
    void booksDataSourceDidChange(RDLibraryBookshelfBooksDataSource&, RDLibraryBookshelfChanges const& changes) override { batches.push_back(changes); }
    void booksDataSourceNeedsReload(RDLibraryBookshelfBooksDataSource&) override { }
};

std::vector<std::string> titlesBySection(RDLibraryBookshelfBooksDataSource const& source)
{
    std::vector<std::string> out;
    for (int64_t s = 0; s < source.numberOfSections(); ++s) {
        std::string line = source.sectionNameAtIndex(s) + ":";
        for (int64_t i = 0; i < source.numberOfItemsInSection(s); ++i)
            line += " " + source.representedObjectAtIndexPath({ s, i })->title;
        out.push_back(line);
    }
    return out;
}
} // namespace RDBookshelfTestsDetail

using namespace RDBookshelfTestsDetail;

TEST(RDLibraryBookshelfTapDecision, FirstMatchingRuleDecides)
{
    using Action = RDLibraryBookshelfTapAction;
    auto facts = [](auto change) {
        RDLibraryBookshelfTapFacts f;
        f.asset = book("A", "A");
        change(f);
        return f;
    };
    struct Case {
        char const* name;
        RDLibraryBookshelfTapFacts facts;
        Action action;
    };
    std::vector<Case> cases {
        { "local book", facts([](auto&) { }), Action::OpenBook },
        { "local book while editing", facts([](auto& f) { f.isEditing = true; }), Action::Nothing },
        { "series container", facts([](auto& f) { f.asset.contentType = 5; }), Action::OpenSeriesContainer },
        { "series container while editing", facts([](auto& f) { f.asset.contentType = 5; f.isEditing = true; }), Action::Nothing },
        { "store item, store restricted", facts([](auto& f) { f.asset.isStoreItem = true; f.isBookStoreAllowed = false; }), Action::ShowUnavailableInStorefront },
        { "store item", facts([](auto& f) { f.asset.isStoreItem = true; f.asset.path.clear(); }), Action::ShowProductPage },
        { "store item of Samples, online", facts([](auto& f) { f.asset.isStoreItem = true; f.isMemberOfSamplesCollection = true; }), Action::OpenStoreSample },
        { "store item of Samples, offline", facts([](auto& f) { f.asset.isStoreItem = true; f.isMemberOfSamplesCollection = true; f.isOffline = true; }), Action::ShowProductPage },
        { "pre-order in a series", facts([](auto& f) { f.asset.isPreorder = true; f.isSeriesCollection = true; }), Action::ShowBooksInSection },
        { "downloading, not streamable", facts([](auto& f) { f.asset.isDownloading = true; f.isEditing = true; }), Action::ToggleDownloadPaused },
        { "cloud book offline", facts([](auto& f) { f.asset.path.clear(); f.asset.isCloud = true; f.isOffline = true; }), Action::ShowOfflineAlert },
        { "cloud book online", facts([](auto& f) { f.asset.path.clear(); f.asset.isCloud = true; }), Action::DownloadBook },
        { "streamable online", facts([](auto& f) { f.asset.path.clear(); f.asset.streamable = true; }), Action::OpenBook },
        { "playing", facts([](auto& f) { f.asset.path.clear(); f.isPlaying = true; f.isOffline = true; }), Action::OpenBook },
        { "sample in Want to Read", facts([](auto& f) { f.asset.isSample = true; f.isMemberOfSamplesCollection = f.isWantToReadCollection = true; }), Action::ShowBooksInSection },
    };
    for (auto const& c : cases)
        EXPECT_EQ(RDLibraryBookshelfTapDecision(c.facts), c.action) << c.name;
}

TEST(RDLibrarySortByMode, ModesOrderAndSectionTheShelf)
{
    std::vector<RDLibraryShelfItem> items {
        { book("1", "beta", "Zed", 3), 2, std::nullopt },
        { book("2", "Alpha", "Ann", std::nullopt), 3, std::nullopt },
        { book("3", "gamma", "Ann", 1), 1, std::nullopt },
    };
    struct Case {
        uint64_t mode;
        std::vector<std::string> shelf;
    };
    for (auto const& c : std::vector<Case> {
             { RDLibrarySortModeRecent, { ": gamma beta Alpha" } },
             { RDLibrarySortModeTitle, { ": Alpha beta gamma" } },
             { RDLibrarySortModeAuthor, { "Ann: Alpha gamma", "Zed: beta" } },
             { RDLibrarySortModeManual, { ": Alpha beta gamma" } } }) {
        SCOPED_TRACE(c.mode);
        auto provider = std::make_shared<SortModes>();
        provider->mode = RDLibrarySortByMode::makeMode(c.mode);
        auto source = RDLibraryBookshelfBooksDataSource::initWithSortModeProvider(provider, false, [&] { return items; });
        source->reloadData();
        EXPECT_EQ(titlesBySection(*source), c.shelf);
    }
    auto manual = RDLibrarySortByMode::makeMode(RDLibrarySortModeManual);
    EXPECT_TRUE(manual->allowsReordering());
    EXPECT_EQ(manual->entityName(), "RDCollectionMember");

    auto explicitBook = items;
    explicitBook[0].asset.edit().isExplicit = true;
    auto provider = std::make_shared<SortModes>();
    auto source = RDLibraryBookshelfBooksDataSource::initWithSortModeProvider(provider, false, [&] { return explicitBook; });
    source->setExplicitMaterialAllowed([] { return false; });
    source->reloadData();
    EXPECT_EQ(titlesBySection(*source), (std::vector<std::string> { ": Alpha gamma" })) << "hidden while restricted";
}

TEST(RDLibrarySortByMode, SectionGeometry)
{
    struct Case {
        char const* name;
        std::vector<int64_t> books;
        bool grid;
        int64_t rowLimit;
        std::vector<RDLibrarySectionInfo> expected;
    };
    // columns 4, row height 200, header 50, books area at 10.
    std::vector<Case> cases {
        { "list, three sections", { 0, 4, 1 }, false, 0,
            { { 10, 50, 0, 200, 0, 50 }, { 60, 850, 4, 200, 4, 50 }, { 910, 250, 1, 200, 1, 50 } } },
        { "one section has no header", { 9 }, true, 2, { { 10, 600, 3, 200, 9, 0 } } },
        { "row limit with several sections", { 9, 2 }, true, 2, { { 10, 450, 2, 200, 9, 50 }, { 460, 250, 1, 200, 2, 50 } } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(RDLibrarySectionGeometry(c.books, c.grid, 4, 200, 50, c.rowLimit, 10), c.expected) << c.name;
}

TEST(RDLibraryBookshelfBooksDataSource, ImportsAndDeletesArriveAsOneBatch)
{
    auto provider = std::make_shared<SortModes>();
    provider->mode = RDLibrarySortByMode::makeMode(RDLibrarySortModeAuthor);
    std::vector<RDLibraryShelfItem> items { { book("1", "B", "Ann"), 0, {} }, { book("2", "D", "Bob"), 0, {} } };
    auto source = RDLibraryBookshelfBooksDataSource::initWithSortModeProvider(provider, false, [&] { return items; });
    auto recorder = std::make_shared<Recorder>();
    source->setDelegate(recorder);
    source->reloadData();

    // Import "A" by Ann and "C" by Cid, delete Bob's only book, rename "B".
    items = { { book("3", "A", "Ann"), 0, {} }, { book("1", "B2", "Ann"), 0, {} }, { book("4", "C", "Cid"), 0, {} } };
    source->refetch();
    ASSERT_EQ(recorder->batches.size(), 1u);
    auto const& batch = recorder->batches[0];
    EXPECT_EQ(batch.numItemsBeforeChange, 2);
    EXPECT_EQ(batch.deletedSections, (std::set<int64_t> { 1 }));
    EXPECT_EQ(batch.insertedSections, (std::set<int64_t> { 1 }));
    EXPECT_EQ(batch.deletedItems, (std::vector<OsIndexPath> { { 0, 0 } })) << "B moved down";
    EXPECT_EQ(batch.insertedItems, (std::vector<OsIndexPath> { { 0, 0 }, { 0, 1 } }));
    EXPECT_TRUE(batch.updatedItems.empty());

    items[1].asset.edit().author = "Ann";
    items[1].asset.edit().readingProgress = 0.5;
    source->refetch();
    ASSERT_EQ(recorder->batches.size(), 2u);
    EXPECT_EQ(recorder->batches[1].updatedItems, (std::vector<OsIndexPath> { { 0, 1 } }));
    source->refetch();
    EXPECT_EQ(recorder->batches.size(), 2u) << "no change, no batch";
}

TEST(RDLibraryBookshelfSupplementaryDataSource, SortAndViewModesSurviveARelaunch)
{
    auto make = [] { return RDLibraryBookshelfSupplementaryDataSource::create("All", "Library", RDLibrarySortByMode::librarySortModes(), RDLibrarySortModeRecent); };
    auto first = make();
    EXPECT_EQ(first->sortMode(), uint64_t(RDLibrarySortModeRecent));
    EXPECT_TRUE(first->setSortMode(RDLibrarySortModeAuthor));
    EXPECT_FALSE(first->setSortMode(RDLibrarySortModeFinishedDate)) << "not offered by the library";
    first->setViewMode(RDLibraryViewModeList);
    auto second = make();
    EXPECT_EQ(second->sortMode(), uint64_t(RDLibrarySortModeAuthor));
    EXPECT_EQ(second->viewMode(), RDLibraryViewModeList);
    EXPECT_EQ(second->currentSortMode()->title(), "Author");
}

TEST(RDLibraryBookshelfViewConfiguration, EachShelfKindAnswersItsOwnValues)
{
    RDLibraryBookshelfSetCollectionLookup([](std::string const& id) -> std::optional<RDCollection> {
        if (id != "mine")
            return std::nullopt;
        return RDCollection { "mine", "Beach Reads", "For the summer", false, false, RDLibrarySortModeTitle, RDLibraryViewModeList };
    });
    struct Case {
        char const* item;
        char const* title;
        int64_t collectionType;
        bool readingListsButton;
        bool editable;
        bool showsSortControl;
        std::vector<uint64_t> modes;
        char const* emptyHeader;
    };
    using R = RDRootBarItemsProvider;
    for (auto const& c : std::vector<Case> {
             { R::LibraryAllIdentifier, "Library", 0, true, false, true, { 1, 2, 3, 6 }, "Library is Empty" },
             { R::LibraryBooksIdentifier, "Books", 0, false, false, true, { 1, 2, 3, 6 }, "No Books" },
             { R::LibraryPDFIdentifier, "PDFs", 0, false, false, true, { 1, 2, 3, 6 }, "No PDFs" },
             { R::LibraryDownloadedIdentifier, "Downloaded", 0, false, false, true, { 1, 2, 3, 6 }, "No Downloaded Books" },
             { R::LibraryWantToReadIdentifier, "Want to Read", 1, false, false, false, { 6 }, "No Books" },
             { R::LibraryFinishedIdentifier, "Finished", 2, false, false, false, { 8 }, "No Books" },
             { R::LibraryMySamplesIdentifier, "Samples", 3, false, false, false, { 6 }, "No Samples" },
             { "custom:mine", "Beach Reads", 0, false, true, true, { 1, 2, 3, 6 }, "No Books" },
         }) {
        SCOPED_TRACE(c.item);
        auto configuration = RDLibraryBookshelfConfigurationForItemIdentifier(std::string(c.item));
        ASSERT_TRUE(configuration);
        EXPECT_EQ(configuration->viewTitle().value_or(""), c.title);
        EXPECT_EQ(configuration->collectionType(), c.collectionType);
        EXPECT_EQ(configuration->supportsReadingListsButton(), c.readingListsButton);
        EXPECT_EQ(configuration->showsSortControl(), c.showsSortControl);
        EXPECT_EQ(configuration->noBooksDescriptionHeader(), c.emptyHeader);
        std::vector<uint64_t> modes;
        for (auto const& mode : configuration->sortControlConfig())
            modes.push_back(mode->sortMode());
        EXPECT_EQ(modes, c.modes);
        auto shelf = RDLibraryBookshelfController::libraryViewControllerWithIdentifier(std::string(c.item));
        ASSERT_TRUE(shelf);
        EXPECT_EQ(shelf->isEditableCollection(), c.editable);
        EXPECT_EQ(shelf->title(), c.title);
    }
    EXPECT_FALSE(RDLibraryBookshelfConfigurationForItemIdentifier(std::nullopt));
    EXPECT_FALSE(RDLibraryBookshelfConfigurationForItemIdentifier(std::string("readingNow")));

    // The custom collection opens as it was last shown; its description shows.
    auto mine = RDLibraryBookshelfConfigurationForItemIdentifier(std::string("custom:mine"));
    EXPECT_EQ(mine->viewDescription(), "For the summer");
    auto shelf = RDLibraryBookshelfController::setupBookshelfWithConfig(mine);
    EXPECT_EQ(shelf->dataSourceAdaptor()->supplementaryDataSource()->sortMode(), RDLibrarySortModeTitle);
    EXPECT_FALSE(RDLibraryBookshelfConfigurationForItemIdentifier(std::string(R::LibraryAllIdentifier))->viewDescription())
        << "default collections show no description";
}

TEST(RDLibraryBookshelfViewConfiguration, MembershipOrdersAndExplicitFiltering)
{
    auto order = [](std::shared_ptr<RDLibraryBookshelfViewConfiguration> const& configuration) {
        auto mode = configuration->sortControlConfig().back();
        RDLibraryShelfItem a { book("A", "A"), 5, std::nullopt };
        RDLibraryShelfItem b { book("B", "B"), 5, std::nullopt };
        return std::pair { mode->itemPrecedes(a, b), mode->allowsReordering() };
    };
    // Equal keys: Samples by asset ascending, Want to Read descending.
    EXPECT_EQ(order(RDLibraryBookshelfLibrarySamplesViewConfiguration::init()), std::pair(true, false));
    EXPECT_EQ(order(RDLibraryBookshelfLibraryWantToReadViewConfiguration::init()), std::pair(false, true));

    auto explicitBook = book("X", "Explicit");
    explicitBook.isExplicit = true;
    RDLibraryShelfItem item { explicitBook, 0, std::nullopt };
    for (auto const& mode : RDLibraryBookshelfLibraryCollectionViewConfiguration::initWithCollection(
             RDCollection::defaultCollectionWithID(kRDCollectionDefaultAll))->sortControlConfig()) {
        SCOPED_TRACE(mode->sortMode());
        EXPECT_TRUE(mode->predicate(true)(item));
        EXPECT_FALSE(mode->predicate(false)(item)) << "hidden when the library disallows explicit material";
    }

    struct DeviceCase {
        int64_t deviceClass;
        char const* names;
    };
    auto downloaded = RDLibraryBookshelfConfigurationForItemIdentifier(std::string(RDRootBarItemsProvider::LibraryDownloadedIdentifier));
    for (auto const& c : std::vector<DeviceCase> { { 1, "this Pelion" }, { 3, "this Slaten" }, { 7, "this device" }, { 0, "this device" } }) {
        RDLibraryBookshelfViewConfiguration::setDeviceClass(c.deviceClass);
        EXPECT_NE(downloaded->noBooksDescription().find(c.names), std::string::npos) << c.deviceClass;
    }
}

namespace RDBookshelfTestsDetail {
struct FakeStore : RDStorePresenting {
    std::vector<std::string> calls;
    void showStore(OsURL const&, std::optional<std::string> const&, OsValue const&, std::shared_ptr<HXTransaction> const&) override { }
    bool storeHandleURL(std::optional<OsURL> const&, std::optional<std::string> const&, OsValue const&, bool, std::shared_ptr<HXTransaction> const&) override
    {
        return false;
    }
    void showReadingNowWithTransaction(std::shared_ptr<HXTransaction> const&) override { }
    void showAudiobookStoreWithTransaction(std::shared_ptr<HXTransaction> const&) override { }
    void showMangaStoreWithTransaction(std::shared_ptr<HXTransaction> const&) override { }
    void storeShowBookWithStoreID(std::string const& storeID, int64_t type, std::shared_ptr<HXTransaction> const&) override
    {
        calls.push_back("book " + storeID + " " + std::to_string(type));
    }
    void storeShowBooksWithStoreIDs(std::vector<std::string> const& ids, std::vector<int64_t> const&, int64_t focused,
        std::shared_ptr<HXTransaction> const&, bool) override
    {
        calls.push_back("books " + std::to_string(ids.size()) + " from " + (ids.empty() ? "" : ids.front()) + " focused " + std::to_string(focused));
    }
    void displayOffineCannotDownloadErrorForContentType(int64_t type, std::shared_ptr<HXTransaction> const&) override
    {
        calls.push_back("offline " + std::to_string(type));
    }
    void displayBookUnavailableInStorefrontErrorWithTransaction(std::shared_ptr<HXTransaction> const&) override { calls.push_back("unavailable"); }
};
}

TEST(RDLibraryBookshelfCollectionViewController, StoreSeriesAndDownloadTapsReachTheStoreOrTheSeriesShelf)
{
    auto storeBook = book("S1", "Store Book");
    storeBook.path.clear();
    storeBook.isStoreItem = true;
    storeBook.storeID = "900";
    auto cloudBook = book("C1", "Cloud Book");
    cloudBook.path.clear();
    cloudBook.isCloud = true;
    cloudBook.contentType = 6;
    auto series = book("SER", "A Series");
    series.contentType = 5;
    std::vector<RDLibraryShelfItem> items { { storeBook, 0, std::nullopt }, { cloudBook, 0, std::nullopt }, { series, 0, std::nullopt } };
    auto supplementary = RDLibraryBookshelfSupplementaryDataSource::create("TapShelf", "Shelf", RDLibrarySortByMode::librarySortModes(),
        RDLibrarySortModeTitle);
    auto source = RDLibraryBookshelfBooksDataSource::initWithSortModeProvider(supplementary, true, [&] { return items; });
    auto adaptor = RDLibraryDataSourceAdaptor::create(source, supplementary);
    auto shelf = RDLibraryBookshelfCollectionViewController::create("TapShelf", adaptor);
    auto window = OsWindow::create(OsRect(0, 0, 800, 600));
    window->setRootViewController(shelf);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto store = std::make_shared<FakeStore>();
    shelf->setStorePresenter(store);
    bool offline = false;
    bool storeAllowed = true;
    shelf->setOffline([&] { return offline; });
    shelf->setBookStoreAllowed([&] { return storeAllowed; });
    auto at = [&](std::string const& id) { return *source->indexPathForAssetID(id); };

    struct Case {
        char const* assetID;
        bool offline;
        bool storeAllowed;
        char const* call;
    };
    for (auto const& c : std::vector<Case> { { "S1", false, true, "book 900 2" }, { "S1", false, false, "unavailable" },
             { "C1", true, true, "offline 6" }, { "C1", false, true, "offline 6" } }) {
        SCOPED_TRACE(std::string(c.assetID) + (c.offline ? " offline" : "") + (c.storeAllowed ? "" : " restricted"));
        offline = c.offline;
        storeAllowed = c.storeAllowed;
        store->calls.clear();
        int completions = 0;
        shelf->openItemAtIndexPath(at(c.assetID), [&] { ++completions; });
        // A failed download reports on the main queue.
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !store->calls.empty(); }));
        EXPECT_EQ(store->calls, std::vector<std::string> { c.call });
        EXPECT_EQ(completions, 1);
    }

    // A series opens its own shelf, titled with the series.
    shelf->openItemAtIndexPath(at("SER"), {});
    auto navigation = std::dynamic_pointer_cast<OsNavigationController>(shelf->presentedViewController());
    ASSERT_TRUE(navigation);
    auto seriesShelf = std::dynamic_pointer_cast<RDLibraryBookshelfCollectionViewController>(navigation->topViewController());
    ASSERT_TRUE(seriesShelf);
    EXPECT_EQ(seriesShelf->title(), "A Series");
    EXPECT_EQ(seriesShelf->dataSourceAdaptor()->supplementaryDataSource()->sortMode(), RDLibrarySortModeSeriesPurchased);
}

TEST(RDLibraryBookshelfTapDecision, StorePagesOfASectionComeInWindowsOfAHundred)
{
    struct Case {
        int64_t count;
        int64_t focused;
        RDLibraryBookshelfStoreWindow window;
    };
    for (auto const& c : std::vector<Case> { { 250, 200, { 150, 100, 50 } }, { 250, 10, { 0, 100, 10 } }, { 250, 100, { 51, 100, 49 } },
             { 100, 99, { 0, 100, 99 } }, { 101, 60, { 1, 100, 59 } }, { 0, 0, { 0, 0, 0 } } }) {
        SCOPED_TRACE(std::to_string(c.count) + "@" + std::to_string(c.focused));
        EXPECT_EQ(RDLibraryBookshelfStoreWindowFor(c.count, c.focused), c.window);
    }
}

TEST(RDLibraryDataSourceAdaptor, AuthorSectionsGetNamedHeaders)
{
    std::vector<RDLibraryShelfItem> items { { book("A", "Alpha", "ruth ames"), 0, std::nullopt }, { book("B", "Beta", ""), 0, std::nullopt },
        { book("C", "Gamma", "ruth ames"), 0, std::nullopt } };
    auto supplementary = RDLibraryBookshelfSupplementaryDataSource::create("HeaderShelf", "Shelf", RDLibrarySortByMode::librarySortModes(),
        RDLibrarySortModeTitle);
    auto source = RDLibraryBookshelfBooksDataSource::initWithSortModeProvider(supplementary, false, [&] { return items; });
    auto adaptor = RDLibraryDataSourceAdaptor::create(source, supplementary);
    auto shelf = RDLibraryBookshelfCollectionViewController::create("HeaderShelf", adaptor);
    auto window = OsWindow::create(OsRect(0, 0, 800, 600));
    window->setRootViewController(shelf);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto collection = shelf->collectionView();
    EXPECT_FALSE(adaptor->collectionViewViewForSupplementaryElementOfKind(*collection, OsCollectionElementKindSectionHeader, { 0, 0 }))
        << "a shelf by title has no sections to name";

    shelf->changeSortModeTo(RDLibrarySortModeAuthor);
    window->layoutIfNeeded();
    ASSERT_EQ(collection->numberOfSections(), 2);
    std::vector<std::string> names;
    for (int64_t section = 0; section < 2; ++section) {
        auto header = std::dynamic_pointer_cast<RDLibraryBookshelfSectionHeader>(
            adaptor->collectionViewViewForSupplementaryElementOfKind(*collection, OsCollectionElementKindSectionHeader, { section, 0 }));
        ASSERT_TRUE(header);
        names.push_back(header->text());
    }
    EXPECT_EQ(names, (std::vector<std::string> { "UNKNOWN", "RUTH AMES" }));
    auto attributes = collection->collectionViewLayout()->layoutAttributesForSupplementaryViewOfKind(OsCollectionElementKindSectionHeader, { 1, 0 });
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->frame.size.height, RDLibraryBookshelfSectionHeader::height);
}

// A shelf of the library's books shares them with the library's list; a
// change of an item's asset is the item's own.
TEST(RDLibraryShelfAsset, SharesTheListUntilEdited)
{
    RDLibraryAsset a;
    a.assetID = "A";
    a.title = "Alpha";
    auto list = std::make_shared<std::vector<RDLibraryAsset> const>(std::vector<RDLibraryAsset> { a });
    RDLibraryShelfItem item { RDLibraryShelfAsset(list, list->front()), 0, std::nullopt };
    EXPECT_EQ(&*item.asset, &list->front());
    auto copy = item;
    copy.asset.edit().title = "Changed";
    EXPECT_EQ(list->front().title, "Alpha");
    EXPECT_EQ(item.asset->title, "Alpha");
    EXPECT_EQ(copy.asset->title, "Changed");
    EXPECT_FALSE(copy.asset == item.asset);
    // An asset of its own is changed in place once no other item holds it.
    auto* own = &copy.asset.edit();
    copy.asset.edit().author = "Ann";
    EXPECT_EQ(&copy.asset.edit(), own);
    list.reset();
    EXPECT_EQ(item.asset->title, "Alpha") << "the item keeps the list alive";
}
