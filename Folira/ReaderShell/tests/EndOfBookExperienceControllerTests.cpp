#include "BookEntity.h"
#include "BookProviding.h"
#include "CurrentLocationProvider.h"
#include "EndOfBookAugmentedExperience.h"
#include "EndOfBookExperienceController.h"
#include "HXCFI.h"
#include "OsCurrentValueSubject.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "PLBookInfo.h"
#include "PLEpubInfoSource.h"
#include "ReaderShellTestPresenter.h"

#include <gtest/gtest.h>

namespace EndOfBookTestsDetail {
constexpr char const* chapterOne = "epubcfi(/6/4!/4/2/1:0)";
constexpr char const* chapterOneEnd = "epubcfi(/6/4!/4/10/1:20)";
constexpr char const* chapterTwo = "epubcfi(/6/6!/4/2/1:0)";
constexpr char const* chapterTwoEnd = "epubcfi(/6/6!/4/8/1:3)";

class TestBookProvider : public BookProviding {
public:
    std::shared_ptr<BookEntity> entity;
    std::shared_ptr<BookEntity> bookEntity() const override { return entity; }
};

struct EndOfBookFixture {
    OsVirtualClockScope clock;
    std::shared_ptr<PLEpubInfoSource> source { PLEpubInfoSource::create("EndOfBookTests") };
    std::shared_ptr<OsManagedObjectContext> context;
    std::shared_ptr<PLBookInfo> book;
    std::shared_ptr<TestBookProvider> provider { std::make_shared<TestBookProvider>() };
    std::shared_ptr<CurrentLocationProvider> location { CurrentLocationProvider::create(std::nullopt, 0) };
    std::shared_ptr<ReaderShellTestPresenter> container { ReaderShellTestPresenter::create() };
    std::shared_ptr<OsCurrentValueSubject<bool>> menuClosed { OsCurrentValueSubject<bool>::create(true) };
    std::shared_ptr<OsCurrentValueSubject<bool>> settingsOpen { OsCurrentValueSubject<bool>::create(false) };
    std::shared_ptr<OsCurrentValueSubject<bool>> sheetOpen { OsCurrentValueSubject<bool>::create(false) };
    std::shared_ptr<EndOfBookExperienceController> controller;

    explicit EndOfBookFixture(PageProgressDirection direction = PageProgressDirection::leftToRight, bool withRecord = true)
    {
        BookEntity::Properties properties;
        properties.assetID = "BOOK";
        properties.pageProgressionDirection = direction;
        provider->entity = BookEntity::create(properties);
        if (withRecord) {
            context = OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::MainQueue);
            context->setPersistentStoreCoordinator(source->persistentContainer()->persistentStoreCoordinator());
            book = context->insertNewObject<PLBookInfo>("PLBookInfo");
            book->setValueForKey("databaseKey", "BOOK");
            book->setValueForKey("storeId", "1234");
            book->setValueForKey("endOfBookLocation", chapterTwoEnd);
        }
        controller = EndOfBookExperienceController::create(container, container, provider, book, location, menuClosed->eraseToAnyPublisher(),
            settingsOpen->eraseToAnyPublisher(), sheetOpen->eraseToAnyPublisher());
    }
    std::shared_ptr<HXAugmentedExperienceManager> manager() const
    {
        return std::dynamic_pointer_cast<HXAugmentedExperienceManager>(container->processor);
    }
    std::vector<int64_t> milestones() const { return manager()->milestones(); }
    size_t sectionCount() const { return manager()->sections().size(); }
    void showRange(char const* start, char const* end) { location->updateVisibleCFIRange({ start, end }); }
    void post(char const* name) { OsNotificationCenter::defaultCenter()->postNotificationName(name, location); }
    void wait(double seconds)
    {
        clock.advance(seconds);
        OsTestRunMainLoopUntil([] { return false; }, 0.02);
    }
};
}

TEST(EndOfBookExperienceController, InstallsTheManagerWithTheBooksExperience)
{
    using namespace EndOfBookTestsDetail;
    EndOfBookFixture f(PageProgressDirection::rightToLeft);
    auto manager = f.manager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager, f.controller->experienceManager());
    EXPECT_EQ(manager->storeID(), std::optional<std::string>("1234"));
    EXPECT_EQ(manager->presentationViewController(), f.container);
    ASSERT_EQ(manager->experiences().size(), 1u);
    EXPECT_TRUE(manager->experiences()[0].pageProgressionIsRTL);
    EXPECT_TRUE(f.controller->isRTL());

    // Without a record the emitter gets no processor at all.
    EndOfBookFixture bare(PageProgressDirection::leftToRight, false);
    EXPECT_FALSE(bare.container->processor);
    bare.controller->recordBookClosing();
}

TEST(EndOfBookExperienceController, FirstValuesRecordNothingAndTheEmptyRangeIsLogged)
{
    using namespace EndOfBookTestsDetail;
    OsLogStore::clear();
    EndOfBookFixture f;
    EXPECT_TRUE(f.milestones().empty());
    EXPECT_EQ(OsLogStore::find("emitSectionChanged failed because cfi range was empty").size(), 1u);
    f.showRange(chapterOne, chapterOneEnd);
    ASSERT_EQ(f.sectionCount(), 1u);
    EXPECT_EQ(f.manager()->sections()[0], std::make_pair(std::string(chapterOne), std::string(chapterOneEnd)));
    // An empty end is an empty range even with a start.
    f.showRange(chapterTwo, "");
    EXPECT_EQ(OsLogStore::find("emitSectionChanged failed because cfi range was empty").size(), 2u);
    EXPECT_EQ(f.sectionCount(), 1u);
}

TEST(EndOfBookExperienceController, MenuHoldsSectionsBackUntilTwoSecondsAfterItCloses)
{
    using namespace EndOfBookTestsDetail;
    EndOfBookFixture f;
    f.showRange(chapterOne, chapterOneEnd);
    f.menuClosed->send(false);
    EXPECT_EQ(f.milestones(), std::vector<int64_t> { 8 });
    f.showRange(chapterTwo, chapterTwoEnd);
    EXPECT_EQ(f.sectionCount(), 1u);
    f.menuClosed->send(true);
    f.wait(1.9);
    EXPECT_TRUE(f.controller->isMenuOpen());
    f.wait(0.2);
    EXPECT_FALSE(f.controller->isMenuOpen());
    ASSERT_EQ(f.sectionCount(), 2u);
    EXPECT_EQ(f.manager()->sections()[1].first, chapterTwo);
    EXPECT_EQ(f.milestones(), std::vector<int64_t> { 8 });

    // Reading settings open while the menu is open: nothing recorded.
    f.menuClosed->send(false);
    f.settingsOpen->send(true);
    EXPECT_EQ(f.milestones(), (std::vector<int64_t> { 8, 8 }));
}

TEST(EndOfBookExperienceController, SheetRule)
{
    using namespace EndOfBookTestsDetail;
    EndOfBookFixture f;
    f.settingsOpen->send(true);
    EXPECT_EQ(f.milestones(), std::vector<int64_t> { 8 });
    EXPECT_TRUE(f.controller->isSheetOpen());
    // A second overlay while one counts as open resets the flag instead.
    f.sheetOpen->send(true);
    EXPECT_FALSE(f.controller->isSheetOpen());
    EXPECT_EQ(f.milestones(), std::vector<int64_t> { 8 });
    f.settingsOpen->send(false);
    f.sheetOpen->send(false);
    f.sheetOpen->send(true);
    EXPECT_EQ(f.milestones(), (std::vector<int64_t> { 8, 8 }));
}

TEST(EndOfBookExperienceController, EndAfterEndAndNextPageMilestones)
{
    using namespace EndOfBookTestsDetail;
    EndOfBookFixture f;
    f.post(CurrentLocationProviderLastPageShowingNotification);
    f.post(CurrentLocationProviderLastPageShowingNotification);
    EXPECT_EQ(f.milestones(), (std::vector<int64_t> { 2, 2 }));
    f.post(CurrentLocationProviderAttemptedNavigationPastEndNotification);
    f.post(CurrentLocationProviderAttemptedNavigationPastEndNotification);
    f.post(CurrentLocationProviderLastPageShowingNotification);
    EXPECT_EQ(f.milestones(), (std::vector<int64_t> { 2, 2, 3 }));
    // The earlier book-end's reset runs out and lets the last page count again.
    f.wait(2.1);
    f.post(CurrentLocationProviderLastPageShowingNotification);
    EXPECT_EQ(f.milestones(), (std::vector<int64_t> { 2, 2, 3, 2 }));
    // So does a change of the visible range.
    f.post(CurrentLocationProviderAttemptedNavigationPastEndNotification);
    f.showRange(chapterOne, chapterOneEnd);
    f.post(CurrentLocationProviderLastPageShowingNotification);
    f.post(CurrentLocationProviderNavigateToNextPageNotification);
    f.post(CurrentLocationProviderNavigateToNextPageNotification);
    f.controller->recordBookClosing();
    EXPECT_EQ(f.milestones(), (std::vector<int64_t> { 2, 2, 3, 2, 3, 2, 9, 9, 10 }));
}

TEST(EndOfBookExperienceController, RightToLeftSectionsRunFromTheEnd)
{
    using namespace EndOfBookTestsDetail;
    EndOfBookFixture f(PageProgressDirection::rightToLeft);
    f.showRange(chapterOne, chapterOneEnd);
    ASSERT_EQ(f.sectionCount(), 1u);
    EXPECT_EQ(f.manager()->sections()[0], std::make_pair(std::string(chapterOneEnd), std::string(chapterOne)));
    // An unreadable CFI is logged and dropped.
    OsLogStore::clear();
    f.showRange("not a cfi", chapterOneEnd);
    EXPECT_EQ(f.sectionCount(), 1u);
    EXPECT_EQ(OsLogStore::find("error emitting section change").size(), 1u);
}

TEST(EndOfBookExperienceController, MissingEmitterIsLogged)
{
    using namespace EndOfBookTestsDetail;
    EndOfBookFixture f;
    auto controller = f.controller;
    f.container.reset();
    OsLogStore::clear();
    controller->recordBookClosing();
    controller->emitSectionChanged({ chapterOne, chapterOneEnd });
    EXPECT_EQ(OsLogStore::find("did not have `positionEmitting`! Unable to notify of milestone being reached").size(), 1u);
    EXPECT_EQ(OsLogStore::find("did not have `positionEmitting`! Unable to notify of section change").size(), 1u);
}

TEST(EndOfBookAugmentedExperience, BuiltFromTheRecordFields)
{
    using namespace EndOfBookTestsDetail;
    struct Row {
        char const* name;
        EndOfBookRecordFields fields;
        PageProgressDirection direction;
        bool hasLocation;
        float confidence;
        bool hasRange;
        char const* log;
    };
    auto ltr = PageProgressDirection::leftToRight;
    Row rows[] = {
        { "no location", {}, ltr, false, 1.0f, false, nullptr },
        { "location and confidence", { chapterTwoEnd, 0.75, {}, "3" }, ltr, true, 0.75f, false, nullptr },
        { "confidence as text", { chapterTwoEnd, "high", {}, {} }, ltr, true, 1.0f, false, nullptr },
        { "range with both ends", { chapterTwoEnd, {}, "epubcfi(/6/6!/4,/2/1:0,/8/1:3)", {} }, ltr, true, 1.0f, true, nullptr },
        { "range without a tail", { chapterTwoEnd, {}, chapterTwo, {} }, ltr, true, 1.0f, false, nullptr },
        { "unreadable range", { chapterTwoEnd, {}, "epubcfi(((", {} }, ltr, true, 1.0f, false, "no validRangeCFI for end-of-book" },
        { "unreadable location", { "garbage", 0.5, {}, {} }, PageProgressDirection::rightToLeft, false, 1.0f, false,
            "no endOfBookCFI for end-of-book" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        OsLogStore::clear();
        auto experience = makeEndOfBookAugmentedExperience(row.fields, row.direction);
        EXPECT_EQ(experience.location.has_value(), row.hasLocation);
        if (experience.location) {
            EXPECT_FLOAT_EQ(experience.location->confidence, row.confidence);
            EXPECT_EQ(bool(experience.location->validRange), row.hasRange);
            EXPECT_EQ(experience.location->experiencePoint->cfiString(), chapterTwoEnd);
        }
        EXPECT_EQ(experience.pageProgressionIsRTL, row.direction == PageProgressDirection::rightToLeft);
        EXPECT_TRUE(experience.enabled);
        EXPECT_FALSE(experience.skipToast);
        EXPECT_EQ(experience.kind, 0);
        EXPECT_EQ(experience.delay, 0);
        EXPECT_EQ(OsLogStore::find("for end-of-book", "Folira/HXAugmentedExperience+Extensions").size(), row.log ? 1u : 0u);
        if (row.log) {
            EXPECT_EQ(OsLogStore::find(row.log).size(), 1u);
        }
    }
    auto versioned = makeEndOfBookAugmentedExperience({ chapterTwoEnd, {}, {}, "3" }, PageProgressDirection::leftToRight);
    EXPECT_EQ(versioned.version, std::optional<std::string>("3"));
}
