#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starts one test of the running test executable in a new process (its
// standard output discarded), with extra "NAME=value" environment entries and
// without the variables named in `removed`. Answers the process id, or -1.
pid_t OsTestSpawnChildTest(std::string const& testName, std::vector<std::string> const& extraEnvironment,
    std::vector<std::string> const& removed = {});

// Waits for a child and answers its exit status (128 + signal when killed).
int OsTestWaitForChild(pid_t);
