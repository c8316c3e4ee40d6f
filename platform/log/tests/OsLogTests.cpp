#include "OsLog.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace OsLogTestsDetail {

struct Restore {
    ~Restore()
    {
        OsLogStore::setStandardErrorLevel(OsLogLevel::Default);
        OsLogStore::setObserver(nullptr);
    }
};

std::string lastMessage()
{
    auto entries = OsLogStore::entries();
    return entries.empty() ? std::string() : entries.back().message;
}


TEST(OsLog, ValuesArePrivateUnlessMarkedAndRedactedEverywhere)
{
    OsLog log("com.example.Reader", "Privacy");
    std::string title = "My Secret Diary";
    struct Case {
        std::function<void()> emit;
        std::string expected;
    } cases[] = {
        { [&] { log.notice("opened {}", title); }, "opened <private>" },
        { [&] { log.notice("opened {}", "literal"); }, "opened <private>" },
        { [&] { log.notice("opened {}", OsPublic(title)); }, "opened My Secret Diary" },
        { [&] { log.notice("page {} of {} ({})", 3, int64_t(10), 0.5); }, "page 3 of 10 (0.5)" },
        { [&] { log.notice("flag {}", true); }, "flag YES" },
        { [&] { log.notice("count {}", OsPrivate(42)); }, "count <private>" },
        { [&] { log.notice("{} then {}", 1); }, "1 then {}" },
        { [&] { log.notice("only {}", 1, 2); }, "only 1" },
        { [&] { log.notice("{braces} {}", OsPublic("x")); }, "{braces} x" },
        { [&] { log.notice("null {}", OsPublic(static_cast<char const*>(nullptr))); }, "null (null)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        testing::internal::CaptureStderr();
        c.emit();
        std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lastMessage(), c.expected);
        EXPECT_NE(printed.find("com.example.Reader/Privacy: " + c.expected + "\n"), std::string::npos) << printed;
        if (c.expected.find("<private>") != std::string::npos) {
            EXPECT_EQ(printed.find("Secret"), std::string::npos);
        }
    }
    auto entry = OsLogStore::entries().back();
    EXPECT_EQ(entry.subsystem, "com.example.Reader");
    EXPECT_EQ(entry.category, "Privacy");
    EXPECT_EQ(entry.level, OsLogLevel::Default);
}

TEST(OsLog, HashMaskIsStableAndHidesTheValue)
{
    OsLog log("com.example.Reader", "Privacy");
    auto mask = [&](std::string const& value) {
        log.info("account {}", OsHashed(value));
        return lastMessage();
    };
    auto first = mask("reader@example.com");
    std::regex form(R"(account <mask\.hash: '[A-Za-z0-9+/]{22}=='>)");
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_EQ(first.find("reader"), std::string::npos);
    EXPECT_EQ(mask("reader@example.com"), first);
    EXPECT_NE(mask("reader@example.org"), first);
}

TEST(OsLog, LevelsThresholdAndRingBuffer)
{
    Restore restore;
    OsLogStore::clear();
    OsLog log("com.example.Reader", "Levels");
    struct Case {
        OsLogLevel threshold;
        OsLogLevel level;
        bool printed;
    } cases[] = {
        { OsLogLevel::Default, OsLogLevel::Debug, false },
        { OsLogLevel::Default, OsLogLevel::Info, false },
        { OsLogLevel::Default, OsLogLevel::Default, true },
        { OsLogLevel::Default, OsLogLevel::Fault, true },
        { OsLogLevel::Error, OsLogLevel::Default, false },
        { OsLogLevel::Error, OsLogLevel::Error, true },
        { OsLogLevel::Debug, OsLogLevel::Debug, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(OsLogLevelName(c.threshold)) + " / " + OsLogLevelName(c.level));
        OsLogStore::setStandardErrorLevel(c.threshold);
        testing::internal::CaptureStderr();
        log.log(c.level, "level line");
        auto printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.find("<" + std::string(OsLogLevelName(c.level)) + "> com.example.Reader/Levels: level line")
                != std::string::npos,
            c.printed)
            << printed;
        // Every line reaches the ring buffer, printed or not.
        EXPECT_EQ(OsLogStore::entries().back().level, c.level);
    }
    EXPECT_EQ(OsLogStore::find("level line", "Levels").size(), std::size(cases));
    EXPECT_TRUE(OsLogStore::find("level line", "Other").empty());

    OsLogStore::setStandardErrorLevel(OsLogLevel::Fault);
    for (int i = 0; i < 5000; ++i)
        log.info("entry {}", i);
    auto entries = OsLogStore::entries();
    ASSERT_EQ(entries.size(), OsLogStore::capacity);
    EXPECT_EQ(entries.front().message, "entry " + std::to_string(5000 - OsLogStore::capacity));
    EXPECT_EQ(entries.back().message, "entry 4999");
    EXPECT_LE(entries.front().timestamp, entries.back().timestamp);
    OsLogStore::clear();
    EXPECT_TRUE(OsLogStore::entries().empty());
}

TEST(OsLog, ConcurrentLinesAreAllKeptAndObserved)
{
    Restore restore;
    OsLogStore::clear();
    OsLogStore::setStandardErrorLevel(OsLogLevel::Fault);
    std::atomic<int> observed { 0 };
    OsLog log("com.example.Reader", "Threads");
    OsLogStore::setObserver([&](OsLogEntry const& entry) {
        if (entry.category == "Threads" && ++observed == 1)
            log.info("observer may log too"); // no deadlock
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 250; ++i)
                log.info("thread {} line {}", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(OsLogStore::find("line", "Threads").size(), 2000u);
    EXPECT_EQ(observed.load(), 2001);
}

TEST(OsLog, SignpostsAndTracePointsAreRecorded)
{
    OsSignpost::clearRecords();
    OsLog log("com.example.Reader", "Launch");
    auto id = OsSignpost::makeID();
    EXPECT_NE(OsSignpost::makeID(), id);
    OsSignpost::beginInterval(log, "OpenBook", id, "start");
    OsSignpost::event(log, "FirstPage", id);
    OsSignpost::endInterval(log, "OpenBook", id);
    OsSignpost::tracePoint(0x2B0A0004, 1, 2, 3, 4);

    auto records = OsSignpost::records();
    ASSERT_EQ(records.size(), 4u);
    using Kind = OsSignpostRecord::Kind;
    Kind kinds[] = { Kind::IntervalBegin, Kind::Event, Kind::IntervalEnd, Kind::TracePoint };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].kind, kinds[i]);
        EXPECT_EQ(records[i].identifier, id);
        EXPECT_EQ(records[i].category, "Launch");
    }
    EXPECT_EQ(records[0].name, "OpenBook");
    EXPECT_EQ(records[0].message, "start");
    EXPECT_EQ(records[3].kind, Kind::TracePoint);
    EXPECT_EQ(records[3].code, 0x2B0A0004u);
    EXPECT_EQ(records[3].arguments[3], 4u);
}

TEST(OsLog, AssertionReportsLogAndGoOn)
{
    auto before = OsAssertionFailureCount();
    bool continued = false;
    int value = 3;
    int const line = __LINE__ + 1;
    OS_ASSERT_NONFATAL(value == 4, "value should be four");
    continued = true;
    EXPECT_TRUE(continued);
    EXPECT_EQ(OsAssertionFailureCount(), before + 1);
    auto message = lastMessage();
    for (auto part : { "value == 4", "value should be four", "OsLogTests.cpp", "TestBody" })
        EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
    EXPECT_NE(message.find(":" + std::to_string(line) + ":"), std::string::npos) << message;
    EXPECT_EQ(OsLogStore::entries().back().level, OsLogLevel::Fault);

    OS_ASSERT_NONFATAL(value == 3, "holds");
    EXPECT_EQ(OsAssertionFailureCount(), before + 1);
}

TEST(OsLog, MainThreadCheckReportsOffTheMainThread)
{
    auto before = OsAssertionFailureCount();
    EXPECT_TRUE(OS_ASSERT_MAIN_THREAD());
    bool onWorker = true;
    std::thread([&] { onWorker = OS_ASSERT_MAIN_THREAD(); }).join();
    EXPECT_FALSE(onWorker);
    EXPECT_EQ(OsAssertionFailureCount(), before + 1);
    EXPECT_NE(lastMessage().find(OsMainThreadMessage), std::string::npos) << lastMessage();
}

TEST(OsLogDeathTest, FatalErrorLogsAndAborts)
{
    EXPECT_DEATH(OS_FATAL("the store is gone"), "Fatal error: the store is gone");
}

} // namespace OsLogTestsDetail
