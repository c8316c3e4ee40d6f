// Links: folira_platform
// A large collection imported as a person would: the program is started with
// one run of generated books on its command line (1,000 by default) into the
// same device folder, again and again until the library holds them all
// (10,000 by default). Each run is timed from start to exit, and the disk
// bytes the run wrote are taken from the kernel's accounting of the child
// (its write_bytes, through wait4). The library must not slow down, nor
// write more per book, as it grows: the last run is compared with the first.
// At the end the program is started with nothing to do, on the full library
// and on an empty device folder: its time to idle and its peak memory, the
// full library's over the empty one's.
//
// Beside it, in alternation on the same files, calibre's `calibredb add`
// into a library of its own, when calibre is installed (it is not required:
// without it the peer is skipped and the benchmark says so).
//
// FOLIRA_BENCH_IMPORT_BOOKS and FOLIRA_BENCH_IMPORT_RUN set the number of
// books and the books per run; FOLIRA_PROGRAM the program to run.
#include "BenchBookGenerator.h"
#include "BenchProgram.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace BenchImportScale {
namespace fs = std::filesystem;

int setting(char const* name, int fallback)
{
    char const* text = std::getenv(name);
    int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

std::optional<fs::path> peerPath()
{
    char const* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        fs::path candidate = fs::path(folders.substr(start, end - start)) / "calibredb";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

struct Outcome {
    bool ok { false };
    double seconds { 0 };
    uint64_t bytesWritten { 0 };
    uint64_t peakKilobytes { 0 };
};

// Runs a program to its end, its output into a log file. The disk bytes are
// the child's own (and its children's) write accounting.
Outcome run(std::vector<std::string> const& arguments, std::vector<std::string> const& extraEnvironment, fs::path const& log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    Outcome outcome;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = BenchProgram::spawn(arguments, extraEnvironment, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0)
        return outcome;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return outcome;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The kernel counts the bytes a process sent towards the disk in
    // 512-byte blocks here.
    outcome.bytesWritten = uint64_t(usage.ru_oublock) * 512;
    outcome.peakKilobytes = uint64_t(usage.ru_maxrss);
    outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

int countLines(fs::path const& path, std::string const& needle)
{
    std::ifstream in(path);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        count += needle.empty() || line.find(needle) != std::string::npos;
    return count;
}
}

int main()
{
    using namespace BenchImportScale;
    int const total = setting("FOLIRA_BENCH_IMPORT_BOOKS", 10000);
    int const perRun = std::min(total, setting("FOLIRA_BENCH_IMPORT_RUN", 1000));
    auto const program = BenchProgram::foliraPath();
    if (::access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_import_scale: no program at %s\n", program.c_str());
        return 1;
    }
    auto const peer = peerPath();
    auto const root = fs::temp_directory_path() / ("folira-bench-import-scale-" + std::to_string(::getpid()));
    auto const home = root / "home";
    auto const peerLibrary = root / "calibre-library";
    fs::create_directories(home);
    std::printf("importing %d generated books in runs of %d into one device folder\n", total, perRun);
    if (peer)
        std::printf("peer: %s add, on the same files, in alternation\n", peer->c_str());
    else
        std::printf("peer: calibre is not installed; calibredb add is skipped\n");

    std::printf("%5s %8s %10s %10s %12s", "run", "books", "seconds", "books/s", "MB written");
    if (peer)
        std::printf(" %12s %12s %14s", "peer s", "peer books/s", "peer MB");
    std::printf("\n");
    struct Row {
        double rate;
        double megabytes;
        std::optional<double> peerSeconds;
        double seconds;
    };
    std::vector<Row> rows;
    int status = 0;
    uint64_t sourceBytes = 0;
    for (int first = 1, index = 1; first <= total; first += perRun, ++index) {
        int const last = std::min(total, first + perRun - 1);
        auto const folder = root / ("run-" + std::to_string(index));
        std::vector<std::string> arguments { program.string(), "--headless" };
        for (int number = first; number <= last; ++number) {
            auto path = BenchBookGenerator::writeBook(folder, number);
            sourceBytes += fs::file_size(path);
            arguments.push_back(path.string());
        }
        ::sync(); // the generated files' own writes are not the run's
        auto log = root / ("run-" + std::to_string(index) + ".log");
        auto outcome = run(arguments, { "FOLIRA_HOME=" + home.string() }, log);
        int const books = last - first + 1;
        int const failed = countLines(log, "folira: could not import");
        if (!outcome.ok || failed) {
            std::fprintf(stderr, "bench_import_scale: run %d failed (%d books not imported); see %s\n", index, failed, log.c_str());
            status = 1;
            break;
        }
        Row row { books / outcome.seconds, double(outcome.bytesWritten) / 1e6, std::nullopt, outcome.seconds };
        std::printf("%5d %8d %10.2f %10.1f %12.1f", index, books, outcome.seconds, row.rate, row.megabytes);
        if (peer) {
            std::vector<std::string> peerArguments { peer->string(), "add", "--with-library", peerLibrary.string() };
            for (size_t a = 2; a < arguments.size(); ++a)
                peerArguments.push_back(arguments[a]);
            auto peerOutcome = run(peerArguments, {}, root / ("peer-" + std::to_string(index) + ".log"));
            if (peerOutcome.ok) {
                row.peerSeconds = peerOutcome.seconds;
                std::printf(" %12.2f %12.1f %14.1f", peerOutcome.seconds, books / peerOutcome.seconds, double(peerOutcome.bytesWritten) / 1e6);
            } else {
                std::printf(" %12s", "failed");
            }
        }
        std::printf("\n");
        std::fflush(stdout);
        rows.push_back(row);
        fs::remove_all(folder);
    }
    if (!rows.empty()) {
        auto const& first = rows.front();
        auto const& last = rows.back();
        std::printf("generated books: %.1f KB on average\n", double(sourceBytes) / 1024.0 / double(std::max(1, total)));
        std::printf("first run: %.1f books/s, %.1f MB written; last run: %.1f books/s, %.1f MB written\n", first.rate, first.megabytes,
            last.rate, last.megabytes);
        std::printf("import rate, last run / first run: %.2f\n", last.rate / first.rate);
        std::printf("disk written, last run / first run: %.2f\n", last.megabytes / std::max(first.megabytes, 1e-9));
        if (last.peerSeconds)
            std::printf("import time / peer, last run: %.2f\n", last.seconds / *last.peerSeconds);
    }
    if (status == 0) {
        // A launch with nothing to do, as a person starts the program: on the
        // full library and on an empty device folder. The run ends once the
        // library is loaded and the program is idle; its peak memory is the
        // kernel's account of the child.
        auto const empty = root / "empty-home";
        fs::create_directories(empty);
        auto launch = [&](fs::path const& folder, char const* name) {
            std::vector<double> seconds;
            uint64_t peak = 0;
            for (int attempt = 0; attempt < 3; ++attempt) {
                auto outcome = run({ program.string(), "--headless" }, { "FOLIRA_HOME=" + folder.string() }, root / (std::string(name) + ".log"));
                if (!outcome.ok)
                    return std::pair<double, uint64_t>(-1, 0);
                seconds.push_back(outcome.seconds);
                peak = std::max(peak, outcome.peakKilobytes);
            }
            std::sort(seconds.begin(), seconds.end());
            return std::pair<double, uint64_t>(seconds[seconds.size() / 2], peak);
        };
        launch(empty, "launch-warm");
        auto [fullSeconds, fullPeak] = launch(home, "launch-full");
        auto [emptySeconds, emptyPeak] = launch(empty, "launch-empty");
        if (fullSeconds < 0 || emptySeconds < 0) {
            std::fprintf(stderr, "bench_import_scale: a launch failed; see %s\n", root.c_str());
            status = 1;
        } else {
            std::printf("launch to idle, %d books: %.2f s, peak %.1f MiB; empty: %.2f s, peak %.1f MiB\n", total, fullSeconds,
                double(fullPeak) / 1024.0, emptySeconds, double(emptyPeak) / 1024.0);
            std::printf("launch time, %d books / empty: %.2f\n", total, fullSeconds / emptySeconds);
            std::printf("peak memory at launch, %d books / empty: %.2f\n", total, double(fullPeak) / double(std::max<uint64_t>(emptyPeak, 1)));
        }
    }
    std::error_code ignored;
    if (!std::getenv("FOLIRA_BENCH_KEEP"))
        fs::remove_all(root, ignored);
    else
        std::printf("kept %s\n", root.c_str());
    return status;
}
