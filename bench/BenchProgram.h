#pragma once

// Starting the built program from a benchmark: where it is, and a spawn with
// this process's environment in which given entries take the place of the
// inherited ones of the same name.
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace BenchProgram {
// FOLIRA_PROGRAM when set, else the program of this build folder.
inline std::filesystem::path foliraPath()
{
    if (char const* path = std::getenv("FOLIRA_PROGRAM"))
        return path;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "folira";
}

// Answers the process id, or -1. The first argument is the program, looked
// up on PATH when it has no slash.
inline pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> const& extraEnvironment, posix_spawn_file_actions_t const* actions)
{
    auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment = extraEnvironment;
    for (char** entry = environ; *entry; ++entry) {
        bool replaced = false;
        for (auto const& extra : extraEnvironment)
            replaced = replaced || nameOf(*entry) == nameOf(extra);
        if (!replaced)
            environment.emplace_back(*entry);
    }
    std::vector<char*> argv, envp;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}
}
