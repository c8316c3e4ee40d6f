// Process start to the launch coordinator's Launched, on an empty device
// folder: the program is started as a person starts it, and the clock stops
// when it logs that Launched is satisfied.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace BenchLaunchDetail {
std::filesystem::path programPath()
{
    if (char const* path = std::getenv("FOLIRA_PROGRAM"))
        return path;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "folira";
}

// Seconds from spawning to the Launched line; negative when it never came.
double launchOnce(std::filesystem::path const& home)
{
    int pipeFDs[2];
    if (pipe(pipeFDs) != 0)
        return -1;
    std::string program = programPath().string();
    std::vector<char*> argv { program.data(), nullptr };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::string_view(*entry).substr(0, 12) != "FOLIRA_HOME=")
            environment.emplace_back(*entry);
    }
    environment.push_back("FOLIRA_HOME=" + home.string());
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFDs[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFDs[0]);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFDs[1]);
    double seconds = -1;
    if (spawned == 0) {
        std::string buffer;
        char chunk[4096];
        ssize_t count;
        while ((count = read(pipeFDs[0], chunk, sizeof chunk)) > 0) {
            buffer.append(chunk, size_t(count));
            if (buffer.find("Condition Satisfied: RDAppLaunchConditionLaunched,") != std::string::npos) {
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                break;
            }
        }
        kill(pid, SIGTERM);
        while (read(pipeFDs[0], chunk, sizeof chunk) > 0) { }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(pipeFDs[0]);
    return seconds;
}
}

static void BM_LaunchToLaunched(benchmark::State& state)
{
    auto root = std::filesystem::temp_directory_path() / ("folira-bench-launch-" + std::to_string(getpid()));
    int run = 0;
    for (auto _ : state) {
        auto home = root / std::to_string(run++);
        std::filesystem::create_directories(home);
        double seconds = BenchLaunchDetail::launchOnce(home);
        if (seconds < 0) {
            state.SkipWithError("the program did not reach Launched");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_LaunchToLaunched)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
