#pragma once

#include "OsClock.h"
#include "OsResult.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs an application on this machine as the platform would: makes the
// application object and its delegate by class name, launches, connects one
// window scene (restoring the stored session when there is one), becomes
// active, delivers the files and URLs of the command line to the scene, and
// once everything is quiescent (the main loop, every dispatch queue, every
// background task and every registered probe, delayed work due in more than
// 2 seconds excepted, over several consecutive checks) prints what was asked
// for, enters the background, terminates and returns 0. With --stay it runs
// until SIGINT or SIGTERM, which end it the same way; a second signal exits
// at once. See OsApplicationCommandLine for the arguments.
class OsApplicationHost {
public:
    // A program option "--NAME[=VALUE]". Its handler runs at the end, before
    // the application enters the background, and may print to standard
    // output; an error it answers is printed and makes the exit status 1.
    // Register options before OsApplicationMain.
    using OptionHandler = std::function<OsStatus(std::string const& value)>;
    static void registerOption(std::string const& name, std::string help, OptionHandler);
    static void unregisterOption(std::string const& name);

    struct Configuration {
        // argv, program name first.
        std::vector<std::string> arguments;
        // Registered names; an empty application class name gives
        // OsApplication, an empty delegate class name no delegate.
        std::string applicationClassName;
        std::string delegateClassName;
        // Real-time limits: waiting for quiescence, then for the background
        // work, then after will-terminate (a signal shortens the last two to
        // signalDrainCap).
        OsDuration quiescenceCap { OsSeconds(600) };
        OsDuration backgroundDrainCap { OsSeconds(35) };
        OsDuration terminationDrainCap { OsSeconds(5) };
        OsDuration signalDrainCap { OsSeconds(5) };
        // Where the dump, the usage and messages go; standard output and
        // standard error by default.
        std::function<void(std::string const&)> standardOutput;
        std::function<void(std::string const&)> standardError;
    };
    // Returns the exit status: 0, 1 when the application could not be made or
    // an option handler failed, 2 for a bad command line.
    static int run(Configuration);

    // Further work the host waits for: the probe answers how many things are
    // pending. The token removes it.
    static uint64_t addQuiescenceProbe(std::string name, std::function<int64_t()> pending);
    static void removeQuiescenceProbe(uint64_t token);

    // How many of the files on the command line the program has handled
    // (opened, imported or refused) so far. Once all are handled, a run
    // started to open files ends as soon as the work they caused is done:
    // timers and delayed calls, which are not work, are no longer waited for.
    // Without a probe (or without files) the host waits for timers due soon.
    static void setHandledFilesProbe(std::function<int64_t()> handled);

    // What is still pending right now, one line per source; empty when
    // quiescent.
    static std::vector<std::string> pendingWork();

    // The usage text.
    static std::string usage(std::string const& program);
};
