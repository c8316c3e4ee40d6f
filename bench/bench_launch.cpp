// Process start to the launch coordinator's Launched, on an empty device
// folder and on one whose library holds 1,000 books imported beforehand: the
// program is started as a person starts it, and the clock stops when it logs
// that Launched is satisfied.
#include "BenchImportSupport.h"
#include "BenchProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace BenchLaunchDetail {
// Seconds from spawning to the Launched line; negative when it never came.
double launchOnce(std::filesystem::path const& home)
{
    int pipeFDs[2];
    if (pipe(pipeFDs) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFDs[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFDs[0]);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = BenchProgram::spawn({ BenchProgram::foliraPath().string(), "--headless" }, { "FOLIRA_HOME=" + home.string() }, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFDs[1]);
    double seconds = -1;
    if (pid >= 0) {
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
        // The measurement is taken; a program that does not end on the
        // first signal within five seconds is stopped hard.
        kill(pid, SIGTERM);
        fcntl(pipeFDs[0], F_SETFL, fcntl(pipeFDs[0], F_GETFL) | O_NONBLOCK);
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            while (read(pipeFDs[0], chunk, sizeof chunk) > 0 && waitpid(pid, &status, WNOHANG) == 0) { }
            usleep(10000);
        }
    }
    close(pipeFDs[0]);
    return seconds;
}
}

// Times one launch per iteration, each on the device folder `homeFor` gives;
// a launch that never reaches Launched marks the benchmark failed.
template<typename HomeFor>
void timeLaunches(benchmark::State& state, HomeFor&& homeFor)
{
    for (auto _ : state) {
        double seconds = BenchLaunchDetail::launchOnce(homeFor());
        if (seconds < 0) {
            state.SkipWithError("the program did not reach Launched");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

static void BM_LaunchToLaunched(benchmark::State& state)
{
    auto root = std::filesystem::temp_directory_path() / ("folira-bench-launch-" + std::to_string(getpid()));
    int run = 0;
    timeLaunches(state, [&] {
        auto home = root / std::to_string(run++);
        std::filesystem::create_directories(home);
        return home;
    });
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_LaunchToLaunched)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The device folder is made once, in this process, by importing 1,000
// generated books; every launch then reads the same library.
static void BM_LaunchToLaunchedWith1000Books(benchmark::State& state)
{
    auto root = std::filesystem::temp_directory_path() / ("folira-bench-launch-library-" + std::to_string(getpid()));
    auto home = root / "home";
    std::filesystem::create_directories(home);
    ::setenv("FOLIRA_HOME", home.c_str(), 1);
    auto durations = BenchImportSupport::importBooks(root / "sources", 1000);
    for (double seconds : durations) {
        if (seconds < 0) {
            state.SkipWithError("building the library failed");
            return;
        }
    }
    timeLaunches(state, [&] { return home; });
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_LaunchToLaunchedWith1000Books)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
