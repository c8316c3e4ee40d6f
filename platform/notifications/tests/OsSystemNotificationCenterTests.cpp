#include "OsSystemNotificationCenter.h"
#include "OsTestChildProcess.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace OsSystemNotificationCenterTestsDetail {

constexpr char const* childHomeVariable = "FOLIRA_TEST_NOTIFY_CHILD_HOME";
constexpr char const* childNameVariable = "FOLIRA_TEST_NOTIFY_CHILD_NAME";
constexpr char const* childWithoutBusVariable = "FOLIRA_TEST_NOTIFY_CHILD_WITHOUT_BUS";

// Runs one test of this executable in a new process; answers its exit status.
int runChildTest(std::string const& test, std::vector<std::string> const& environment, std::vector<std::string> const& removed = {})
{
    pid_t pid = OsTestSpawnChildTest(test, environment, removed);
    return pid < 0 ? -1 : OsTestWaitForChild(pid);
}

int runPostingChild(std::string const& home, std::string const& name)
{
    return runChildTest("OsSystemNotificationCenterChild.PostsItsNotification",
        { std::string(childHomeVariable) + "=" + home, std::string(childNameVariable) + "=" + name });
}

} // namespace OsSystemNotificationCenterTestsDetail

// Run by the tests below in a separate process.
TEST(OsSystemNotificationCenterChild, PostsItsNotification)
{
    auto home = ::getenv(OsSystemNotificationCenterTestsDetail::childHomeVariable);
    auto name = ::getenv(OsSystemNotificationCenterTestsDetail::childNameVariable);
    if (!home || !name)
        GTEST_SKIP() << "runs only as the child of a test";
    ::setenv("FOLIRA_HOME", home, 1);
    auto status = OsSystemNotificationCenter::defaultCenter()->postNotificationName(name);
    EXPECT_TRUE(status) << status.error();
}

TEST(OsSystemNotificationCenter, ReachesOtherProcessesOfTheSameDeviceFolderOnly)
{
    auto center = OsSystemNotificationCenter::defaultCenter();
    if (auto status = center->connect(); !status)
        GTEST_SKIP() << "no session bus: " << status.error();

    std::multiset<std::string> heard;
    auto record = [&](std::string const& name) {
        EXPECT_TRUE(OsDispatchQueue::isMainThread());
        heard.insert(name);
    };
    auto plist = center->addObserverForName("com.kestrane.folira.plist.changed", nullptr, record);
    auto foreign = center->addObserverForName("com.kestrane.folira.tests.foreign", nullptr, record);
    ASSERT_TRUE(plist);
    ASSERT_TRUE(foreign);

    // A process on another device folder posts first; one on ours after it.
    auto elsewhere = OsTestMakeTemporaryFolder("other-device");
    EXPECT_EQ(OsSystemNotificationCenterTestsDetail::runPostingChild(elsewhere.string(), "com.kestrane.folira.tests.foreign"), 0);
    EXPECT_EQ(OsSystemNotificationCenterTestsDetail::runPostingChild(OsTestDeviceFolder().string(), "com.kestrane.folira.plist.changed"), 0);

    ASSERT_EVENTUALLY(heard.count("com.kestrane.folira.plist.changed") == 1);
    // The bus delivers in order, so the foreign notification would be here by now.
    EXPECT_EQ(heard.count("com.kestrane.folira.tests.foreign"), 0u);

    center->removeObserver(*plist);
    center->removeObserver(*foreign);
}

TEST(OsSystemNotificationCenter, ThePosterHearsItselfUntilItStopsListening)
{
    auto center = OsSystemNotificationCenter::defaultCenter();
    if (auto status = center->connect(); !status)
        GTEST_SKIP() << "no session bus: " << status.error();
    auto queue = OsDispatchQueue::createSerial("com.kestrane.Folira.tests.system-notifications");
    std::atomic<int> calls { 0 };
    auto token = center->addObserverForName("com.kestrane.folira.tests.self", queue, [&](std::string const&) {
        EXPECT_TRUE(queue->isCurrent());
        ++calls;
    });
    ASSERT_TRUE(token);
    ASSERT_TRUE(center->postNotificationName("com.kestrane.folira.tests.self"));
    ASSERT_EVENTUALLY(calls == 1);

    center->removeObserver(*token);
    ASSERT_TRUE(center->postNotificationName("com.kestrane.folira.tests.self"));
    // A second observer proves the notification went round while the first stayed quiet.
    std::atomic<bool> sentinel { false };
    auto second = center->addObserverForName("com.kestrane.folira.tests.sentinel", nullptr, [&](std::string const&) { sentinel = true; });
    ASSERT_TRUE(center->postNotificationName("com.kestrane.folira.tests.sentinel"));
    ASSERT_EVENTUALLY(sentinel.load());
    EXPECT_EQ(calls, 1);
    center->removeObserver(*second);
}

TEST(OsSystemNotificationCenter, RefusesNamesThatCannotTravel)
{
    auto center = OsSystemNotificationCenter::defaultCenter();
    for (auto name : { std::string(), std::string("bad \xff name") }) {
        auto status = center->postNotificationName(name);
        ASSERT_FALSE(status);
        // Without a bus the answer may be that instead; never a crash.
        EXPECT_EQ(status.error().domain(), OsSystemNotificationErrorDomain);
    }
}

// Run by the test below in a separate process without a session bus.
TEST(OsSystemNotificationCenterChild, FailsCleanlyWithoutABus)
{
    if (!::getenv(OsSystemNotificationCenterTestsDetail::childWithoutBusVariable))
        GTEST_SKIP() << "runs only as the child of a test";
    auto center = OsSystemNotificationCenter::defaultCenter();
    auto expected = int64_t(OsSystemNotificationError::BusUnavailable);
    auto connection = center->connect();
    ASSERT_FALSE(connection);
    EXPECT_TRUE(connection.error().is(OsSystemNotificationErrorDomain, expected)) << connection.error();
    auto post = center->postNotificationName("com.kestrane.folira.tests.nobus");
    ASSERT_FALSE(post);
    EXPECT_TRUE(post.error().is(OsSystemNotificationErrorDomain, expected));
    auto observe = center->addObserverForName("com.kestrane.folira.tests.nobus", nullptr, [](std::string const&) { });
    ASSERT_FALSE(observe);
    EXPECT_TRUE(observe.error().is(OsSystemNotificationErrorDomain, expected));
}

TEST(OsSystemNotificationCenter, WithoutABusEveryCallFailsCleanly)
{
    EXPECT_EQ(OsSystemNotificationCenterTestsDetail::runChildTest("OsSystemNotificationCenterChild.FailsCleanlyWithoutABus",
                  { std::string(OsSystemNotificationCenterTestsDetail::childWithoutBusVariable) + "=1" },
                  { "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR" }),
        0);
}
