#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

// Spins the main run loop until the predicate holds; false after the time-out
// (real time), so a test fails instead of hanging.
bool OsTestRunMainLoopUntil(std::function<bool()> const& predicate, double timeoutSeconds = 10);

#define ASSERT_EVENTUALLY(condition) ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return bool(condition); })) << #condition
#define EXPECT_EVENTUALLY(condition) EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return bool(condition); })) << #condition

// The device folder of the running test (FOLIRA_HOME), fresh for every test.
std::filesystem::path OsTestDeviceFolder();

// A fresh empty folder under the test's temporary area.
std::filesystem::path OsTestMakeTemporaryFolder(std::string const& name = "tmp");

// The repository's tests/fixtures folder.
std::filesystem::path OsTestFixturesFolder();

// Switches OsClock to a virtual clock for the scope.
class OsVirtualClockScope {
public:
    OsVirtualClockScope();
    ~OsVirtualClockScope();
    void advance(double seconds);
};
