#include "BookEntity.h"
#include "BookProviding.h"
#include "BookReaderSnapshotThrottler.h"
#include "BookThemeEntity.h"
#include "CurrentLocationProvider.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "ReadingSettingsProviding.h"

#include <gtest/gtest.h>

namespace BookReaderSnapshotThrottlerTestsDetail {
class ThrottlerBook : public BookProviding {
public:
    std::shared_ptr<BookEntity> entity;
    ThrottlerBook()
    {
        BookEntity::Properties properties;
        properties.assetID = "throttled";
        entity = BookEntity::create(properties);
    }
    std::shared_ptr<BookEntity> bookEntity() const override { return entity; }
};

class ThrottlerSettings : public ReadingSettingsProviding {
public:
    std::shared_ptr<OsCurrentValueSubject<BookThemeEntity>> theme { OsCurrentValueSubject<BookThemeEntity>::create(BookThemeEntity {}) };
    bool bothMarginsAdvance() const override { return false; }
    BookThemeEntity currentTheme() const override { return theme->value(); }
    OsPublisher<BookThemeEntity> currentThemePublisher() const override { return theme->eraseToAnyPublisher(); }
    float fontSize() const override { return 1; }
    OsPublisher<float> fontSizePublisher() const override { return OsPublisher<float>().prepend(1); }
    PageTurnStyle pageTurnStyle() const override { return PageTurnStyle::slide; }
    OsPublisher<PageTurnStyle> pageTurnStylePublisher() const override { return OsPublisher<PageTurnStyle>().prepend(PageTurnStyle::slide); }
};

class ThrottlerShell : public BookReaderSnapshotReceiving, public BookReaderSnapshotThrottlerDelegate, public std::enable_shared_from_this<ThrottlerShell> {
public:
    bool current { true };
    std::vector<BookReaderAssetSnapshot> written;
    bool assetViewControllerIsCurrentBook() const override { return current; }
    void didUpdateSnapshot(BookReaderAssetSnapshot const& snapshot) override { written.push_back(snapshot); }
    std::shared_ptr<BookReaderSnapshotReceiving> snapshotReceiver() const override
    {
        return std::const_pointer_cast<ThrottlerShell>(shared_from_this());
    }
};

struct ThrottlerFixture {
    OsVirtualClockScope clock;
    std::shared_ptr<CurrentLocationProvider> location { CurrentLocationProvider::create(Location(PageLocation(1, 0))) };
    std::shared_ptr<ThrottlerSettings> settings { std::make_shared<ThrottlerSettings>() };
    std::shared_ptr<BookContentSnapshotRequester> requester { BookContentSnapshotRequester::create() };
    std::shared_ptr<ThrottlerShell> shell { std::make_shared<ThrottlerShell>() };
    std::vector<BookContentSnapshotCompletion> asked;
    OsAnyCancellable content;
    std::shared_ptr<BookReaderSnapshotThrottler> throttler;

    explicit ThrottlerFixture(BookReaderSnapshotThrottler::Configuration config = { 5, 1200 })
    {
        content = requester->sink([this](BookContentSnapshotCompletion const& completion) { asked.push_back(completion); });
        throttler = BookReaderSnapshotThrottler::create(std::make_shared<ThrottlerBook>(), settings, requester, location,
            OsPublisher<OsVoid>().prepend(OsVoid {}), {}, config);
        throttler->setDelegate(shell);
    }
    // Lets what is queued on the main queue start its timers, then moves time on.
    void pass(double seconds)
    {
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
        clock.advance(seconds);
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
    }
    void moveTo(int64_t page) { location->updateCurrentLocation(Location(PageLocation(1, page)), LocationUpdateReason::userInteraction); }
    static BookContent::Snapshot page(int64_t offset) { return { nullptr, PageLocation(1, offset), {} }; }
};

std::string outcome(BookReaderSnapshotThrottler::Result const& result)
{
    if (auto const* snapshot = std::get_if<BookReaderAssetSnapshot>(&result))
        return snapshot->locations.front();
    return "error";
}
}

using namespace BookReaderSnapshotThrottlerTestsDetail;

TEST(BookReaderSnapshotThrottler, ConfigurationFollowsTheBattery)
{
    using Throttler = BookReaderSnapshotThrottler;
    EXPECT_EQ(Throttler::configuration(Throttler::BatteryState::charging, 0.1), (Throttler::Configuration { 3, 30 }));
    EXPECT_EQ(Throttler::configuration(Throttler::BatteryState::full, std::nullopt), (Throttler::Configuration { 3, 30 }));
    EXPECT_EQ(Throttler::configuration(Throttler::BatteryState::unknown, std::nullopt), (Throttler::Configuration { 3, 30 }));
    EXPECT_EQ(Throttler::configuration(Throttler::BatteryState::unplugged, 0.61), (Throttler::Configuration { 3, 300 }));
    EXPECT_EQ(Throttler::configuration(Throttler::BatteryState::unplugged, 0.6), (Throttler::Configuration { 5, 1200 }));
    EXPECT_EQ(Throttler::configuration(Throttler::BatteryState::unplugged, std::nullopt), (Throttler::Configuration { 5, 1200 }));
}

TEST(BookReaderSnapshotThrottler, ABurstOfTurnsAsksOnceAndTheShellHearsAfterTheQuietPeriod)
{
    // Three seconds of quiet before asking, twenty minutes before writing (on a battery at half charge).
    ThrottlerFixture f({ 3, 1200 });
    for (int64_t page = 1; page <= 4; ++page) {
        f.moveTo(page);
        f.pass(1);
    }
    EXPECT_TRUE(f.asked.empty());
    f.pass(2.5);
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.throttler->requestsInFlight(), std::vector<PageLocation> { PageLocation(1, 4) });
    // A change while the page is in flight is skipped.
    OsLogStore::clear();
    f.settings->theme->send(BookThemeEntity {});
    f.pass(3.1);
    EXPECT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(OsLogStore::find("Skipping snapshot request, one is already in flight for").size(), 1u);

    f.asked[0](ThrottlerFixture::page(4));
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    ASSERT_TRUE(f.throttler->snapshot());
    EXPECT_EQ(f.throttler->snapshot()->version, "<unknown>");
    EXPECT_EQ(f.throttler->snapshot()->snapshot.coverColor, OsColor::whiteColor());
    f.pass(1199);
    EXPECT_TRUE(f.shell->written.empty());
    f.pass(2);
    ASSERT_EQ(f.shell->written.size(), 1u);
    EXPECT_EQ(f.shell->written[0].locations, std::vector<std::string> { PageLocation(1, 4).stringValue() });

    // The held snapshot answers for its page without asking the content.
    std::string answered;
    f.throttler->requestSnapshot([&](BookReaderSnapshotThrottler::Result const& result) { answered = outcome(result); });
    EXPECT_EQ(answered, PageLocation(1, 4).stringValue());
    EXPECT_EQ(f.asked.size(), 1u);

    // A book that is no longer the shell's current one asks for nothing.
    f.shell->current = false;
    f.moveTo(9);
    f.pass(6);
    EXPECT_EQ(f.asked.size(), 1u);
}

TEST(BookReaderSnapshotThrottler, RequestsAreKeptByPageAndGiveUpAfterATimeOut)
{
    ThrottlerFixture f;
    // Only the calls below ask; the change-driven trigger stays out of it.
    f.shell->current = false;
    std::vector<std::string> first, second, other;
    f.moveTo(2);
    f.throttler->requestSnapshot([&](BookReaderSnapshotThrottler::Result const& r) { first.push_back(outcome(r)); });
    OsLogStore::clear();
    f.throttler->requestSnapshot([&](BookReaderSnapshotThrottler::Result const& r) { second.push_back(outcome(r)); });
    ASSERT_EQ(f.asked.size(), 1u);
    // Another page while page 2 renders: its own request, its own answer.
    f.moveTo(3);
    f.throttler->requestSnapshot([&](BookReaderSnapshotThrottler::Result const& r) { other.push_back(outcome(r)); });
    ASSERT_EQ(f.asked.size(), 2u);
    f.asked[1](ThrottlerFixture::page(3));
    f.asked[0](ThrottlerFixture::page(2));
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(first, std::vector<std::string> { PageLocation(1, 2).stringValue() });
    EXPECT_EQ(second, first);
    EXPECT_EQ(other, std::vector<std::string> { PageLocation(1, 3).stringValue() });
    EXPECT_EQ(OsLogStore::find("Calling 1 extra completions for snapshot").size(), 1u);
    // A late second answer changes nothing.
    f.asked[0](ThrottlerFixture::page(2));
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(first.size(), 1u);

    // Content that never answers: the callers hear the unknown error after the time-out, once.
    f.moveTo(7);
    std::vector<std::string> stuck;
    f.throttler->requestSnapshot([&](BookReaderSnapshotThrottler::Result const& r) { stuck.push_back(outcome(r)); });
    f.pass(4.9);
    EXPECT_TRUE(stuck.empty());
    f.pass(0.2);
    EXPECT_EQ(stuck, std::vector<std::string> { "error" });
    EXPECT_TRUE(f.throttler->requestsInFlight().empty());
    f.asked.back()(ThrottlerFixture::page(7));
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(stuck.size(), 1u);
}
