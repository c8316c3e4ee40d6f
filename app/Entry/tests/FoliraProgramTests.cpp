// Runs the built program on a fresh device folder, as a person would.
#include "OsImage.h"
#include "OsTestChildProcess.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace FoliraProgramTestsDetail {
struct Run {
    int status { -1 };
    std::string output;
};

// Starts the program with its output in a file; answers the process id.
pid_t start(std::filesystem::path const& home, std::vector<std::string> const& arguments, std::filesystem::path const& output)
{
    OsTestSpawnOptions options;
    options.extraEnvironment = { "FOLIRA_HOME=" + home.string() };
    options.standardOutputPath = output.string();
    options.standardErrorPath = output.string();
    std::vector<std::string> headless { "--headless" };
    headless.insert(headless.end(), arguments.begin(), arguments.end());
    return OsTestSpawnProgram(OsTestBuiltProgramPath("folira").string(), headless, options);
}

Run run(std::filesystem::path const& home, std::vector<std::string> const& arguments)
{
    auto output = OsTestMakeTemporaryFolder("output") / "folira.log";
    Run result;
    pid_t pid = start(home, arguments, output);
    if (pid < 0)
        return result;
    waitpid(pid, &result.status, 0);
    result.output = OsTestReadTextFile(output);
    return result;
}

std::string sessionIdentifier(std::string const& output)
{
    std::smatch match;
    std::regex pattern("sceneWillConnect: type=1 session=([0-9A-F-]+)");
    return std::regex_search(output, match, pattern) ? match[1].str() : std::string();
}
}

TEST(FoliraProgram, LaunchesTwiceOnOneDeviceFolder)
{
    using namespace FoliraProgramTestsDetail;
    ASSERT_TRUE(std::filesystem::exists(OsTestBuiltProgramPath("folira"))) << OsTestBuiltProgramPath("folira");
    auto home = OsTestMakeTemporaryFolder("device");
    auto first = run(home, {});
    ASSERT_TRUE(WIFEXITED(first.status)) << first.output;
    EXPECT_EQ(WEXITSTATUS(first.status), 0) << first.output;
    for (auto const* condition : { "LibraryDidInitialize", "InitialWindowSceneDidConnect", "WelcomeItemsReady", "Launching",
             "PrepareForLaunchDismissal", "LaunchWillDismiss", "Launched", "ScriptoraInitialized" }) {
        EXPECT_NE(first.output.find(std::string("Condition Satisfied: RDAppLaunchCondition") + condition + ","), std::string::npos) << condition;
    }
    EXPECT_TRUE(std::filesystem::exists(home / "Library/Preferences/com.kestrane.Folira.plist"));

    auto second = run(home, {});
    EXPECT_EQ(WEXITSTATUS(second.status), 0) << second.output;
    auto session = sessionIdentifier(first.output);
    EXPECT_FALSE(session.empty());
    EXPECT_EQ(sessionIdentifier(second.output), session) << "the second run restores the first run's window";
}

TEST(FoliraProgram, TheScreenshotShowsTheLibraryTitleWhole)
{
    using namespace FoliraProgramTestsDetail;
    auto shot = OsTestMakeTemporaryFolder("shots") / "shot.png";
    auto result = run(OsTestMakeTemporaryFolder("device"), { "--screenshot", shot.string() });
    ASSERT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.output;
    auto picture = OsImage::imageWithContentsOfFile(shot.string());
    ASSERT_TRUE(picture) << picture.error().localizedDescription();
    // The tablet's size, one pixel per point.
    EXPECT_EQ(picture->pixelWidth(), 1180);
    EXPECT_EQ(picture->pixelHeight(), 820);
    // The title sits inside the screen, clear of the corner, with room on
    // every side: nothing of it is cut off.
    EXPECT_TRUE(OsTestRegionHasText(*picture, { 20, 24, 200, 50 }));
    EXPECT_FALSE(OsTestRegionHasText(*picture, { 0, 0, 1180, 20 }));
    EXPECT_FALSE(OsTestRegionHasText(*picture, { 0, 0, 18, 820 }));
    EXPECT_FALSE(OsTestRegionHasText(*picture, { 0, 80, 1180, 740 }));
}

TEST(FoliraProgram, ApplicationURLOfAMissingBook)
{
    using namespace FoliraProgramTestsDetail;
    auto result = run(OsTestMakeTemporaryFolder("device"), { "folira://assetid/123" });
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.output;
    EXPECT_NE(result.output.find("handleURL: no library book for"), std::string::npos) << result.output;
}

TEST(FoliraProgram, TerminationSignalDuringLaunchEndsCleanly)
{
    using namespace FoliraProgramTestsDetail;
    auto output = OsTestMakeTemporaryFolder("output") / "folira.log";
    pid_t pid = start(OsTestMakeTemporaryFolder("device"), { "--stay" }, output);
    ASSERT_GT(pid, 0);
    // Wait until the program is inside its launch (the library is being
    // built), then ask it to stop.
    bool launching = OsTestRunMainLoopUntil([&] { return OsTestReadTextFile(output).find("Began setting up library") != std::string::npos; }, 60);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(launching) << OsTestReadTextFile(output);
    EXPECT_TRUE(WIFEXITED(status)) << OsTestReadTextFile(output);
    EXPECT_EQ(WEXITSTATUS(status), 0) << OsTestReadTextFile(output);
}
