#include "OsTestSupport.h"

#include "OsClock.h"
#include "OsRunLoop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;

static fs::path& testRootFolder()
{
    static fs::path root;
    return root;
}

static fs::path& currentDeviceFolder()
{
    static fs::path folder;
    return folder;
}

// Gives every test its own device folder, so that state on disk never leaks
// from one test to the next even when a whole test executable runs in one
// process.
class OsTestDeviceFolderListener : public testing::EmptyTestEventListener {
    void OnTestStart(testing::TestInfo const& info) override
    {
        std::string name = std::string(info.test_suite_name()) + "." + info.name();
        for (auto& c : name) {
            if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
                c = '_';
        }
        auto folder = testRootFolder() / name / "device";
        fs::remove_all(folder);
        fs::create_directories(folder);
        currentDeviceFolder() = folder;
        setenv("FOLIRA_HOME", folder.c_str(), 1);
    }
    void OnTestEnd(testing::TestInfo const&) override
    {
        if (OsClock::isVirtual())
            OsClock::useRealClock();
    }
};

// Weak, so that a program that borrows the test helpers of this file (the
// fuzz seed writer) can bring a main of its own.
__attribute__((weak)) int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    char pattern[] = "/tmp/folira-test-XXXXXX";
    char const* base = mkdtemp(pattern);
    if (!base) {
        perror("mkdtemp");
        return 2;
    }
    testRootFolder() = base;
    setenv("FOLIRA_HOME", base, 1);
    // Nothing is ever written to the user's real data: XDG folders point here too.
    setenv("XDG_DATA_HOME", (fs::path(base) / "xdg-data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (fs::path(base) / "xdg-cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fs::path(base) / "xdg-config").c_str(), 1);
    testing::UnitTest::GetInstance()->listeners().Append(new OsTestDeviceFolderListener);
    // Tests touch the main queue from the thread that runs them.
    OsRunLoop::main();
    int result = RUN_ALL_TESTS();
    if (!getenv("FOLIRA_KEEP_TEST_FILES")) {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    // The verdict is in: leave without running static destructors, which
    // would tear shared objects down under worker threads that tests left
    // running, and turn a passed test into a crash at exit.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}

bool OsTestRunMainLoopUntil(std::function<bool()> const& predicate, double timeoutSeconds)
{
    return OsRunLoop::main().runUntil(predicate, OsSeconds(timeoutSeconds));
}

fs::path OsTestDeviceFolder()
{
    return currentDeviceFolder().empty() ? fs::path(getenv("FOLIRA_HOME")) : currentDeviceFolder();
}

fs::path OsTestMakeTemporaryFolder(std::string const& name)
{
    static int counter = 0;
    auto folder = OsTestDeviceFolder().parent_path() / (name + "-" + std::to_string(++counter));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

fs::path OsTestFixturesFolder()
{
    if (auto source = getenv("FOLIRA_SOURCE_DIR"))
        return fs::path(source) / "tests" / "fixtures";
    return fs::path(FOLIRA_SOURCE_DIR_FALLBACK) / "tests" / "fixtures";
}

OsVirtualClockScope::OsVirtualClockScope() { OsClock::useVirtualClock(); }
OsVirtualClockScope::~OsVirtualClockScope() { OsClock::useRealClock(); }
void OsVirtualClockScope::advance(double seconds) { OsClock::advance(OsSeconds(seconds)); }
