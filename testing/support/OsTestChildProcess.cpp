#include "OsTestChildProcess.h"
#include "OsTestSupport.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

pid_t OsTestSpawnProgram(std::string const& program, std::vector<std::string> const& arguments, OsTestSpawnOptions const& options)
{
    auto nameOf = [](std::string const& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> replaced = options.removedEnvironment;
    for (auto const& entry : options.extraEnvironment)
        replaced.push_back(nameOf(entry));
    std::vector<std::string> environment = options.extraEnvironment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        if (std::find(replaced.begin(), replaced.end(), nameOf(text)) == replaced.end())
            environment.push_back(std::move(text));
    }
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argumentCopies { program };
    argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argumentCopies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int const flags = O_WRONLY | O_CREAT | O_TRUNC;
    if (!options.standardOutputPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.standardOutputPath.c_str(), flags, 0644);
    if (!options.standardErrorPath.empty()) {
        if (options.standardErrorPath == options.standardOutputPath)
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.standardErrorPath.c_str(), flags, 0644);
    }
    pid_t pid = -1;
    int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

pid_t OsTestSpawnChildTest(std::string const& testName, std::vector<std::string> const& extraEnvironment,
    std::vector<std::string> const& removed)
{
    OsTestSpawnOptions options { extraEnvironment, removed, "/dev/null", {} };
    return OsTestSpawnProgram("/proc/self/exe", { "--gtest_filter=" + testName }, options);
}

int OsTestWaitForChild(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::filesystem::path OsTestBuiltProgramPath(std::string const& name)
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

std::string OsTestReadTextFile(std::filesystem::path const& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

OsTestProgramRun OsTestRunFoliraHeadless(std::filesystem::path const& home, std::vector<std::string> arguments, int limitSeconds)
{
    auto logs = OsTestMakeTemporaryFolder("run");
    OsTestSpawnOptions options;
    options.extraEnvironment = { "FOLIRA_HOME=" + home.string() };
    options.standardOutputPath = (logs / "out").string();
    options.standardErrorPath = (logs / "err").string();
    arguments.insert(arguments.begin(), "--headless");
    OsTestProgramRun run;
    pid_t pid = OsTestSpawnProgram(OsTestBuiltProgramPath("folira").string(), arguments, options);
    if (pid < 0)
        return run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (::waitpid(pid, &run.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &run.status, 0);
            run.status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.out = OsTestReadTextFile(options.standardOutputPath);
    run.err = OsTestReadTextFile(options.standardErrorPath);
    return run;
}
