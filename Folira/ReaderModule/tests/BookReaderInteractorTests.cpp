#include "BookReaderInteractor.h"

#include "../../PageTurning/tests/PageTurningFixtures.h"
#include "BookProviding.h"
#include "CurrentLocationController.h"
#include "CurrentLocationPersisting.h"
#include "CurrentLocationProvider.h"
#include "EngagementManager.h"
#include "HistoryEntity.h"
#include "OsClock.h"
#include "OsCurrentValueSubject.h"
#include "OsRunLoop.h"
#include "OsTestSupport.h"
#include "PageMovementController.h"
#include "PersistedLocationEntity.h"
#include "RDPageLocation.h"
#include "ReadingSettingsProviding.h"

#include <gtest/gtest.h>

namespace BookReaderInteractorTestsDetail {

struct InteractorSettings : ReadingSettingsManaging {
    std::shared_ptr<OsCurrentValueSubject<BookThemeEntity>> themes = OsCurrentValueSubject<BookThemeEntity>::create(BookThemeEntity {});
    std::shared_ptr<OsCurrentValueSubject<float>> sizes = OsCurrentValueSubject<float>::create(1.0f);
    std::shared_ptr<OsCurrentValueSubject<PageTurnStyle>> styles = OsCurrentValueSubject<PageTurnStyle>::create(PageTurnStyle::slide);
    std::vector<std::string> themeChanges;
    bool bothMarginsAdvance() const override { return false; }
    BookThemeEntity currentTheme() const override { return themes->value(); }
    OsPublisher<BookThemeEntity> currentThemePublisher() const override { return themes->eraseToAnyPublisher(); }
    float fontSize() const override { return sizes->value(); }
    OsPublisher<float> fontSizePublisher() const override { return sizes->eraseToAnyPublisher(); }
    PageTurnStyle pageTurnStyle() const override { return styles->value(); }
    OsPublisher<PageTurnStyle> pageTurnStylePublisher() const override { return styles->eraseToAnyPublisher(); }
    bool canChangeCurrentThemeID(std::string const&) const override { return true; }
    void changeCurrentThemeID(std::string const& identifier, std::function<void(OsStatus)> completion) override
    {
        themeChanges.push_back(identifier);
        completion(identifier == "missing" ? OsStatus(OsError("BookThemeError", 1, "no such theme")) : OsStatus());
    }
    void changePageTurnStyle(PageTurnStyle) override { }
};

// The store's reading position, and what the interactor wrote into it.
struct InteractorPersistence : CurrentLocationPersisting {
    std::shared_ptr<OsCurrentValueSubject<std::shared_ptr<PersistedLocationEntity>>> subject;
    struct CFIWrite {
        std::string cfi;
        std::optional<float> progress;
        OsDate date;
        bool avoidSync;
    };
    std::vector<CFIWrite> cfiWrites;
    std::vector<PageLocation> pageWrites;
    bool closed { false };

    explicit InteractorPersistence(std::shared_ptr<PersistedLocationEntity> start)
        : subject(OsCurrentValueSubject<std::shared_ptr<PersistedLocationEntity>>::create(std::move(start)))
    {
    }
    std::shared_ptr<PersistedLocationEntity> persistedLocation() const override { return subject->value(); }
    OsPublisher<std::shared_ptr<PersistedLocationEntity>> currentPersistedLocationPublisher() const override { return subject->eraseToAnyPublisher(); }
    void update(std::string const& cfi, std::optional<float> progress, OsDate date, bool avoidSync) override
    {
        cfiWrites.push_back({ cfi, progress, date, avoidSync });
    }
    void update(PageLocation const& page, std::optional<float>, OsDate) override { pageWrites.push_back(page); }
    void bookHasClosed() override { closed = true; }
};

struct InteractorDelegate : BookReaderInteractorDelegate {
    std::vector<bool> bookmarks;
    int layoutChanges { 0 };
    void bookmarkToggled(bool added) override { bookmarks.push_back(added); }
    void layoutDidChange() override { ++layoutChanges; }
    void usePhysicalPagesChanged(bool) override { }
};

std::shared_ptr<PersistedLocationEntity> persisted(std::string cfi, std::optional<PageLocation> page, OsDate date, float highWater = 0)
{
    return PersistedLocationEntity::create("global", 1, std::move(cfi), page, date, 0, highWater);
}

struct InteractorStage {
    std::shared_ptr<PageTurningPagination> pagination;
    std::shared_ptr<BookEntity> book = pageTurningBook(3);
    std::shared_ptr<InteractorSettings> settings = std::make_shared<InteractorSettings>();
    std::shared_ptr<InteractorPersistence> persistence;
    std::shared_ptr<InteractorDelegate> delegate = std::make_shared<InteractorDelegate>();
    std::shared_ptr<BookReaderInteractor> interactor;

    struct Books : BookProviding {
        std::shared_ptr<BookEntity> book;
        std::shared_ptr<BookEntity> bookEntity() const override { return book; }
    };

    explicit InteractorStage(std::vector<int64_t> pages = { 4, 4, 4 }, std::shared_ptr<PersistedLocationEntity> start = nullptr)
    {
        OsClock::useVirtualClock();
        pagination = PageTurningPagination::make(pages, 1);
        persistence = std::make_shared<InteractorPersistence>(start ? start : persisted("", std::nullopt, OsDate::distantPast()));
        auto books = std::make_shared<Books>();
        books->book = book;
        BookReaderInteractor::Dependencies d;
        d.bookProviderService = books;
        d.paginatingService = pagination;
        d.currentLocationPersistence = persistence;
        d.navigationHistoryController = std::make_shared<NavigationHistoryController>();
        d.engagementManager = EngagementManager::create();
        d.readingSettingsManager = settings;
        interactor = BookReaderInteractor::create(d);
        interactor->setDelegate(delegate);
        OsTestRunMainLoopUntil([] { return true; }, 0.05);
    }
    std::shared_ptr<CurrentLocationProvider> provider() const { return interactor->currentLocationProvider(); }
    Location current() const { return provider()->currentLocation(); }
    // The content reports what it shows.
    void show(PageLocation page, std::string cfi)
    {
        provider()->updateCurrentLocation(Location(page), LocationUpdateReason::locationFulfillment);
        if (!cfi.empty())
            provider()->updateVisibleCFIRange(CFIRange { cfi, cfi });
    }
};

} // namespace BookReaderInteractorTestsDetail

using namespace BookReaderInteractorTestsDetail;

TEST(BookReaderInteractor, StartsWhereTheStoreSaysAndReportsProgressOnlyWhenItMeansSomething)
{
    InteractorStage fresh;
    EXPECT_EQ(fresh.current().documentOrdinal(), 1) << "a first open starts at the first document";
    EXPECT_EQ(fresh.current().pageOffset(), 0);

    struct Row {
        char const* name;
        std::vector<int64_t> pages;
        PageLocation at;
        bool complete;
        std::optional<float> progress;
    };
    std::vector<Row> rows {
        { "first page", { 4, 4 }, { 1, 0 }, true, 0.0f },
        { "middle of the second document", { 4, 4 }, { 2, 2 }, true, 6.0f / 8.0f },
        { "pagination still running", { 4, 4 }, { 2, 2 }, false, std::nullopt },
        // A book with no pages has no progress rather than NaN or infinity.
        { "no pages", { 0 }, { 1, 0 }, true, std::nullopt },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        InteractorStage stage(row.pages);
        stage.pagination->complete = row.complete;
        stage.show(row.at, "");
        auto progress = stage.interactor->currentReadingProgress();
        ASSERT_EQ(progress.has_value(), row.progress.has_value());
        if (progress) {
            EXPECT_FLOAT_EQ(*progress, *row.progress);
            EXPECT_GE(*progress, 0.0f);
            EXPECT_LE(*progress, 1.0f);
        }
    }
}

TEST(BookReaderInteractor, SavesTheNewerOfPageLocationAndVisibleRange)
{
    InteractorStage stage;
    // The content reports a range; the save follows at once, with avoid-sync.
    stage.show({ 1, 1 }, "/6/4!/4/2:0");
    ASSERT_EQ(stage.persistence->cfiWrites.size(), 1u);
    EXPECT_EQ(stage.persistence->cfiWrites[0].cfi, "/6/4!/4/2:0");
    EXPECT_TRUE(stage.persistence->cfiWrites[0].avoidSync);
    EXPECT_TRUE(stage.persistence->pageWrites.empty()) << "page and range share a date: the CFI wins";

    // A later page location without a new range is saved as a page.
    OsClock::advance(OsSeconds(2));
    stage.provider()->updateCurrentLocation(Location(PageLocation { 2, 3 }), LocationUpdateReason::locationFulfillment);
    stage.interactor->saveCurrentLocation(false);
    ASSERT_EQ(stage.persistence->pageWrites.size(), 1u);
    EXPECT_EQ(stage.persistence->pageWrites[0], (PageLocation { 2, 3 }));
    EXPECT_EQ(stage.interactor->currentLocationChangeDate(), stage.provider()->currentDatedPageLocation().date);

    // Nothing to save: no range at all and an older page.
    InteractorStage empty;
    empty.interactor->saveCurrentLocation(false);
    EXPECT_TRUE(empty.persistence->cfiWrites.empty());
}

TEST(BookReaderInteractor, AdoptsOnlyNewerPositionsThatDifferFromWhatIsShown)
{
    struct Row {
        char const* name;
        bool openingToLocation;
        double ageSeconds; // relative to the last local change; positive is newer
        std::string cfi;
        std::optional<PageLocation> page;
        enum { ignored, movedToCFI, movedToPage } expected;
    };
    std::vector<Row> rows {
        { "newer CFI", false, 10, "/6/8!/4/2:0", std::nullopt, Row::movedToCFI },
        { "same date is not newer", false, 0, "/6/8!/4/2:0", std::nullopt, Row::ignored },
        { "older CFI", false, -10, "/6/8!/4/2:0", std::nullopt, Row::ignored },
        { "identical to the visible range", false, 10, "/6/4!/4/2:0", std::nullopt, Row::ignored },
        { "newer page location without CFI", false, 10, "", PageLocation { 3, 2 }, Row::movedToPage },
        { "newer with neither", false, 10, "", std::nullopt, Row::ignored },
        { "opening to a given location", true, 10, "/6/8!/4/2:0", std::nullopt, Row::ignored },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        InteractorStage stage;
        stage.show({ 1, 1 }, "/6/4!/4/2:0");
        auto before = stage.current();
        stage.interactor->setOpeningToLocation(row.openingToLocation);
        auto date = stage.interactor->currentLocationChangeDate().addingTimeInterval(row.ageSeconds);
        stage.interactor->adoptPersistedLocation(persisted(row.cfi, row.page, date));
        auto after = stage.current();
        switch (row.expected) {
        case Row::ignored:
            EXPECT_EQ(after, before);
            break;
        case Row::movedToCFI:
            ASSERT_TRUE(after.requestedCFI());
            EXPECT_EQ(after.requestedCFI()->location, row.cfi);
            break;
        case Row::movedToPage:
            EXPECT_EQ(after.pageLocation(), *row.page);
            break;
        }
    }
}

TEST(BookReaderInteractor, BookmarksFollowTheVisibleRangeAndPageNumbersMapToPages)
{
    InteractorStage stage;
    // No visible range: nothing to bookmark, and the presenter hears nothing.
    stage.interactor->setCurrentLocationBookmarked(true);
    EXPECT_TRUE(stage.delegate->bookmarks.empty());
    EXPECT_FALSE(stage.interactor->bookmarkableState());
    stage.show({ 1, 2 }, "/6/4!/4/2:0");
    auto state = stage.interactor->bookmarkableState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->first.pageLocation(), (PageLocation { 1, 2 }));
    // Asking for the state it is already in does nothing.
    stage.interactor->setCurrentLocationBookmarked(false);
    EXPECT_TRUE(stage.delegate->bookmarks.empty());

    auto const& book = *stage.pagination->book;
    struct Row {
        int64_t number;
        std::optional<PageLocation> expected;
    };
    for (auto const& row : std::vector<Row> { { 1, PageLocation { 1, 0 } }, { 5, PageLocation { 2, 0 } }, { 12, PageLocation { 3, 3 } },
             { 13, std::nullopt }, { 0, std::nullopt }, { -3, std::nullopt } }) {
        SCOPED_TRACE(row.number);
        auto location = PaginatingServicePageLocationForPageNumber(book, row.number);
        ASSERT_EQ(bool(location), row.expected.has_value());
        if (location) {
            EXPECT_EQ(location->ordinal(), row.expected->documentOrdinal);
            EXPECT_EQ(int64_t(location->pageOffset()), row.expected->pageOffset);
        }
    }
    EXPECT_EQ(LocationFromRecordLocation(*RDPageLocation::create(2, 3)).pageLocation(), (PageLocation { 2, 3 }));
}

TEST(BookReaderInteractor, OpeningToALocationWinsOverTheStoreAndThemeErrorsReachTheCaller)
{
    InteractorStage stage;
    stage.interactor->setIsOpening(true);
    stage.interactor->open(nullptr);
    EXPECT_TRUE(stage.interactor->openingToLocation()) << "even an empty location marks the open";

    std::optional<OsStatus> answer;
    stage.interactor->changeCurrentThemeID("missing", [&](OsStatus status) { answer = status; });
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_FALSE(*answer);
    EXPECT_EQ(stage.settings->themeChanges, std::vector<std::string> { "missing" });
}
