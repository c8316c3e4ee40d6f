#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// Starts one test of the running test executable in a new process (its
// standard output discarded), with extra "NAME=value" environment entries and
// without the variables named in `removed`. Answers the process id, or -1.
pid_t OsTestSpawnChildTest(std::string const& testName, std::vector<std::string> const& extraEnvironment,
    std::vector<std::string> const& removed = {});

// How a program started by a test is set up: environment entries added
// ("NAME=value", taking the place of an inherited variable of that name) and
// removed (by name), and files that receive its standard output and error.
// An empty path leaves the stream as the test's own; the same path for both
// sends both into one file.
struct OsTestSpawnOptions {
    std::vector<std::string> extraEnvironment;
    std::vector<std::string> removedEnvironment;
    std::string standardOutputPath;
    std::string standardErrorPath;
};

// Starts a program with arguments (not counting the program itself). Answers
// the process id, or -1.
pid_t OsTestSpawnProgram(std::string const& program, std::vector<std::string> const& arguments, OsTestSpawnOptions const&);

// Waits for a child and answers its exit status (128 + signal when killed).
int OsTestWaitForChild(pid_t);

// A run of the built program: its raw wait status (-1 when it could not start
// or was killed at its time limit) and what it wrote.
struct OsTestProgramRun {
    int status { -1 };
    std::string out;
    std::string err;
};

// A program built beside this test executable (they share one build folder).
std::filesystem::path OsTestBuiltProgramPath(std::string const& name);

// A file's whole text; empty when it cannot be read.
std::string OsTestReadTextFile(std::filesystem::path const& path);

// Runs "folira --headless ARGUMENTS" on the device folder `home` and waits for
// it; a run that outlasts `limitSeconds` is killed and fails.
OsTestProgramRun OsTestRunFoliraHeadless(std::filesystem::path const& home, std::vector<std::string> arguments, int limitSeconds = 180);
