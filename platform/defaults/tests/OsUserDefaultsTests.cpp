#include "OsFileFaults.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsPropertyList.h"
#include "OsTestChildProcess.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace OsUserDefaultsTestsDetail {

constexpr char const* childHomeVariable = "FOLIRA_TEST_DEFAULTS_CHILD_HOME";
constexpr char const* childPrefixVariable = "FOLIRA_TEST_DEFAULTS_CHILD_PREFIX";

pid_t spawnChildTest(std::string const& filter, std::vector<std::string> const& extraEnvironment)
{
    return OsTestSpawnChildTest(filter, extraEnvironment);
}

int waitForChild(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void writeBytes(std::string const& path, std::string const& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace OsUserDefaultsTestsDetail

TEST(OsUserDefaults, TypedReadsConvertAsThePlatformDoes)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setObject("42abc", "text");
    defaults->setObject("YES", "yesText");
    defaults->setObject(true, "flag");
    defaults->setObject(-7.9, "real");
    defaults->setObject(12, "number");
    defaults->setObject(OsArray { "a", "b" }, "strings");
    defaults->setObject(OsArray { "a", 1 }, "mixed");
    defaults->setObject(OsData { 1, 2, 3 }, "data");
    defaults->setURL(OsURL::parse("https://example.com/a"), "url");
    defaults->setObject("/tmp/book.epub", "path");

    struct Case {
        char const* key;
        bool boolean;
        int64_t integer;
        double real;
        std::optional<std::string> string;
    } cases[] = {
        { "text", true, 42, 42, "42abc" },
        { "yesText", true, 0, 0, "YES" },
        { "flag", true, 1, 1, "1" },
        { "real", true, -7, -7.9, "-7.9" },
        { "number", true, 12, 12, "12" },
        { "strings", false, 0, 0, std::nullopt },
        { "absent", false, 0, 0, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(defaults->boolForKey(c.key), c.boolean);
        EXPECT_EQ(defaults->integerForKey(c.key), c.integer);
        EXPECT_DOUBLE_EQ(defaults->doubleForKey(c.key), c.real);
        EXPECT_EQ(defaults->stringForKey(c.key), c.string);
    }
    EXPECT_EQ(defaults->stringArrayForKey("strings"), (std::vector<std::string> { "a", "b" }));
    EXPECT_FALSE(defaults->stringArrayForKey("mixed"));
    EXPECT_EQ(defaults->arrayForKey("mixed")->size(), 2u);
    EXPECT_EQ(defaults->dataForKey("data"), (OsData { 1, 2, 3 }));
    EXPECT_FALSE(defaults->dataForKey("text"));
    EXPECT_FALSE(defaults->dictionaryForKey("strings"));
    EXPECT_EQ(defaults->URLForKey("url")->absoluteString(), "https://example.com/a");
    EXPECT_EQ(defaults->URLForKey("path")->filePath(), "/tmp/book.epub");
    EXPECT_FALSE(defaults->URLForKey("number"));
}

TEST(OsUserDefaults, RegisteredDefaultsAnswerAbsentKeysAndAreNeverWritten)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->registerDefaults({ { "RDIncludeBookStoreResultsInSearch", true }, { "limit", 5 } });
    EXPECT_TRUE(defaults->boolForKey("RDIncludeBookStoreResultsInSearch"));
    defaults->setBool(false, "RDIncludeBookStoreResultsInSearch");
    EXPECT_FALSE(defaults->boolForKey("RDIncludeBookStoreResultsInSearch"));
    defaults->removeObjectForKey("RDIncludeBookStoreResultsInSearch");
    EXPECT_TRUE(defaults->boolForKey("RDIncludeBookStoreResultsInSearch"));
    EXPECT_EQ(defaults->dictionaryRepresentation().size(), 2u);

    defaults->setInteger(9, "stored");
    auto file = OsPropertyListReadFile(defaults->path());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->dictionaryValue(), (OsDictionary { { "stored", 9 } }));
}

TEST(OsUserDefaults, ValuesSurviveARestart)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->path(), (OsTestDeviceFolder() / "Library/Preferences/com.kestrane.Folira.plist").string());
    OsDictionary values {
        { "bool", true }, { "int", int64_t(1) << 40 }, { "real", 0.25 }, { "text", "Ünïcode" },
        { "date", OsDate { 1234.5 } }, { "data", OsData { 0, 255 } },
        { "nested", OsDictionary { { "list", OsArray { 1, "two" } } } },
    };
    for (auto const& [key, value] : values)
        defaults->setObject(value, key);
    defaults->registerDefaults({ { "volatile", 1 } });

    OsUserDefaults::resetStandardUserDefaults();
    auto restarted = OsUserDefaults::standardUserDefaults();
    ASSERT_NE(restarted, defaults);
    for (auto const& [key, value] : values) {
        SCOPED_TRACE(key);
        EXPECT_EQ(restarted->objectForKey(key), value);
    }
    EXPECT_TRUE(restarted->objectForKey("volatile").isNull());

    auto group = OsUserDefaults::create("group.com.kestrane.Folira");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->path(),
        (OsTestDeviceFolder() / "AppGroups/group.com.kestrane.Folira/Library/Preferences/group.com.kestrane.Folira.plist").string());
    for (auto name : { "", ".hidden", "../escape", "a/b" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(OsUserDefaults::create(name));
    }
}

TEST(OsUserDefaults, ObserversHearEveryChangeOfTheirKey)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->registerDefaults({ { "RDReadingGoalsShouldClearDataKey", false } });
    std::vector<std::pair<OsValue, OsValue>> seen;
    auto observation = defaults->addObserver("RDReadingGoalsShouldClearDataKey", true,
        [&](std::string const& key, OsValue const& newValue, OsValue const& oldValue) {
            EXPECT_EQ(key, "RDReadingGoalsShouldClearDataKey");
            seen.emplace_back(newValue, oldValue);
        });
    int notifications = 0;
    auto center = OsNotificationCenter::defaultCenter();
    auto token = center->addObserverForName(OsUserDefaultsDidChangeNotification, defaults, nullptr,
        [&](OsNotification const&) { ++notifications; });

    defaults->setBool(true, "RDReadingGoalsShouldClearDataKey");
    defaults->setBool(true, "RDReadingGoalsShouldClearDataKey");
    defaults->setBool(true, "another key");
    defaults->removeObjectForKey("RDReadingGoalsShouldClearDataKey");
    observation->invalidate();
    defaults->setBool(true, "RDReadingGoalsShouldClearDataKey");
    center->removeObserver(token);

    std::vector<std::pair<OsValue, OsValue>> expected {
        { false, nullptr }, // the initial call
        { true, false },
        { true, true },     // a write of the same value is still a change
        { false, true },    // removal falls back to the registered value
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(notifications, 5);
}

TEST(OsUserDefaults, ObservationEndsWithItsToken)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    int calls = 0;
    {
        auto observation = defaults->addObserver("key", false, [&](auto const&, auto const&, auto const&) { ++calls; });
        defaults->setInteger(1, "key");
    }
    defaults->setInteger(2, "key");
    EXPECT_EQ(calls, 1);
}

TEST(OsUserDefaults, RefusesValuesWithoutAPropertyListForm)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setObject("kept", "key");
    defaults->setObject(OsArray { 1, nullptr }, "key");
    defaults->setObject(std::nan(""), "key");
    EXPECT_EQ(defaults->objectForKey("key"), OsValue("kept"));
}

TEST(OsUserDefaults, ADamagedFileIsKeptUntilTheNextWriteThenMovedAside)
{
    auto path = (OsTestDeviceFolder() / "Library/Preferences/com.kestrane.Folira.plist").string();
    std::string damaged = "bplist00\x01\x02 this is not a property list";
    OsUserDefaultsTestsDetail::writeBytes(path, damaged);
    OsLogStore::clear();

    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->registerDefaults({ { "registered", 1 } });
    EXPECT_TRUE(defaults->objectForKey("anything").isNull());
    EXPECT_EQ(defaults->integerForKey("registered"), 1);
    EXPECT_FALSE(OsLogStore::find("is damaged", "UserDefaults").empty());
    // Reading never rewrites it.
    EXPECT_EQ(OsUserDefaultsTestsDetail::readBytes(path), damaged);

    defaults->setObject("new", "key");
    EXPECT_EQ(OsUserDefaultsTestsDetail::readBytes(path + ".corrupt"), damaged);
    EXPECT_EQ(OsPropertyListReadFile(path)->dictionaryValue(), (OsDictionary { { "key", "new" } }));

    // A second damaged file does not replace the first one set aside.
    OsUserDefaultsTestsDetail::writeBytes(path, "<plist><dict><key>x</key>");
    defaults->setObject("newer", "key");
    EXPECT_EQ(OsUserDefaultsTestsDetail::readBytes(path + ".corrupt"), damaged);
    EXPECT_EQ(OsUserDefaultsTestsDetail::readBytes(path + ".corrupt.2"), "<plist><dict><key>x</key>");
    EXPECT_EQ(defaults->stringForKey("key"), "newer");

    // A file that is no dictionary counts as damaged too.
    OsUserDefaults::resetStandardUserDefaults();
    auto array = OsPropertyListSerialize(OsValue(OsArray { 1 }), OsPropertyListFormat::XML);
    OsUserDefaultsTestsDetail::writeBytes(path, std::string(array->begin(), array->end()));
    EXPECT_TRUE(OsUserDefaults::standardUserDefaults()->dictionaryRepresentation().empty());
}

TEST(OsUserDefaults, AFailedWriteKeepsTheValueAndIsRetried)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setObject("first", "a");
    OsFileFaultsInject(OsFileOperation::WriteFile, defaults->path(), ENOSPC);
    defaults->setObject("second", "b");
    EXPECT_EQ(defaults->stringForKey("b"), "second");
    EXPECT_FALSE(defaults->synchronize());
    OsFileFaultsClear();
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(OsPropertyListReadFile(defaults->path())->dictionaryValue(), (OsDictionary { { "a", "first" }, { "b", "second" } }));
}

// Run by the test below in separate processes.
TEST(OsUserDefaultsChild, WritesItsKeysToTheGroupSuite)
{
    auto home = ::getenv(OsUserDefaultsTestsDetail::childHomeVariable);
    auto prefix = ::getenv(OsUserDefaultsTestsDetail::childPrefixVariable);
    if (!home || !prefix)
        GTEST_SKIP() << "runs only as the child of a test";
    ::setenv("FOLIRA_HOME", home, 1);
    auto group = OsUserDefaults::create("group.com.kestrane.Folira");
    ASSERT_TRUE(group);
    // What the first process wrote is there.
    EXPECT_EQ(group->stringForKey("fromParent"), "hello");
    for (int i = 0; i < 200; ++i)
        group->setInteger(i, std::string(prefix) + "." + std::to_string(i));
}

TEST(OsUserDefaults, GroupSuiteIsSharedByProcessesWritingConcurrently)
{
    auto group = OsUserDefaults::create("group.com.kestrane.Folira");
    group->setObject("hello", "fromParent");
    OsValue heard;
    auto observation = group->addObserver("a.199", false, [&](auto const&, OsValue const& value, auto const&) { heard = value; });

    auto home = std::string(OsUserDefaultsTestsDetail::childHomeVariable) + "=" + OsTestDeviceFolder().string();
    std::vector<pid_t> children;
    for (auto prefix : { "a", "b" }) {
        auto pid = OsUserDefaultsTestsDetail::spawnChildTest("OsUserDefaultsChild.WritesItsKeysToTheGroupSuite",
            { home, std::string(OsUserDefaultsTestsDetail::childPrefixVariable) + "=" + prefix });
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (auto pid : children)
        EXPECT_EQ(OsUserDefaultsTestsDetail::waitForChild(pid), 0);

    // The same object notices the other processes' writes...
    auto values = group->dictionaryRepresentation();
    EXPECT_EQ(values.size(), 401u);
    for (auto prefix : { "a", "b" }) {
        for (int i = 0; i < 200; ++i) {
            auto key = std::string(prefix) + "." + std::to_string(i);
            ASSERT_EQ(values[key], OsValue(i)) << key;
        }
    }
    // ...and tells its observers on the main queue.
    ASSERT_EVENTUALLY(heard == OsValue(199));

    // A fresh start reads the same.
    OsUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(OsUserDefaults::create("group.com.kestrane.Folira")->dictionaryRepresentation().size(), 401u);
}
