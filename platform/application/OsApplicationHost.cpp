#include "OsApplicationHost.h"

#include "OsApplication.h"
#include "OsApplicationCommandLine.h"
#include "OsApplicationDelegate.h"
#include "OsClassRegistry.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsProcessInfo.h"
#include "OsRunLoop.h"
#include "OsScreenDriver.h"
#include "OsWindow.h"

#include <glib-unix.h>
#include <glib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <unistd.h>

namespace OsApplicationHostDetail {
static OsLog const& log()
{
    static OsLog log("com.kestrane.platform", "ApplicationHost");
    return log;
}

// How often the host looks at the pending work, and how many looks in a row
// must find nothing before the program counts as quiescent: a chain of
// blocks handed from thread to thread may show a brief gap.
inline constexpr guint pollIntervalMilliseconds = 20;
inline constexpr int quietChecksNeeded = 5;
// Work deferred by at most this much is waited for; calls and timers set
// further ahead (time-outs, safety releases, distant refreshes) are not.
inline constexpr OsDuration delayedWorkHorizon = OsSeconds(2);

struct RegisteredOption {
    std::string help;
    OsApplicationHost::OptionHandler handler;
};

struct Registry {
    std::mutex lock;
    std::map<std::string, RegisteredOption> options;
    std::map<uint64_t, std::pair<std::string, std::function<int64_t()>>> probes;
    uint64_t nextProbe { 1 };
    std::function<int64_t()> handledFiles;
};

static Registry& registry()
{
    static Registry registry;
    return registry;
}

enum class Stage { Launching, Running, Background, Terminating, Done };

struct State {
    OsApplicationHost::Configuration configuration;
    OsApplicationCommandLine commandLine;
    std::shared_ptr<OsApplication> application;
    std::shared_ptr<OsObject> delegateObject;
    Stage stage { Stage::Launching };
    int exitStatus { 0 };
    int signalCount { 0 };
    int quietChecks { 0 };
    size_t nextAction { 0 };
    bool windowShown { false };
    // A picture is being taken: web views are refreshing their snapshots.
    bool takingPicture { false };
    gint64 launchStarted { 0 };
    gint64 deadline { 0 };
    std::vector<GSource*> sources;

    void out(std::string const& text) const { configuration.standardOutput(text); }
    void err(std::string const& text) const { configuration.standardError(text); }
};

static State*& current()
{
    static State* state = nullptr;
    return state;
}

static gint64 microseconds(OsDuration duration)
{
    return gint64(std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
}

static void finishRunning(State&);
static void terminate(State&);

// An error of a step is reported and makes the exit status 1; the next
// steps still run.
static void reportActionStatus(State& state, OsApplicationCommandLine::Action::Kind kind, std::string const& value, OsStatus const& status)
{
    if (status)
        return;
    static char const* const names[] = { "tap", "drag", "press", "screenshot" };
    state.err("--" + std::string(names[int(kind)]) + " " + value + ": " + status.error().localizedDescription() + "\n");
    state.exitStatus = 1;
}

// One step of the command line's driver.
static void performAction(State& state, OsApplicationCommandLine::Action const& action)
{
    using Kind = OsApplicationCommandLine::Action::Kind;
    OsStatus status;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    switch (action.kind) {
    case Kind::Tap:
        OsApplicationCommandLine::parsePointText(action.value, x1, y1);
        log().info("Tapping at {},{}", x1, y1);
        status = OsScreenDriver::tapAt({ x1, y1 });
        break;
    case Kind::Drag: {
        auto colon = action.value.find(':');
        OsApplicationCommandLine::parsePointText(action.value.substr(0, colon), x1, y1);
        OsApplicationCommandLine::parsePointText(action.value.substr(colon + 1), x2, y2);
        log().info("Dragging from {},{} to {},{}", x1, y1, x2, y2);
        status = OsScreenDriver::dragFromTo({ x1, y1 }, { x2, y2 });
        break;
    }
    case Kind::Press:
        log().info("Pressing {}", OsPublic(action.value));
        status = OsScreenDriver::pressKey(action.value);
        break;
    case Kind::Screenshot:
        // Web views show their latest snapshot in pictures: bring those up
        // to date first; the driver waits for the picture.
        state.takingPicture = true;
        OsScreenDriver::updateContributedSnapshots([statePointer = &state, path = action.value] {
            if (current() != statePointer)
                return;
            statePointer->takingPicture = false;
            OsStatus written = OsScreenDriver::writeScreenshot(path);
            if (written)
                log().info("Wrote a picture of the screen to {}", OsPublic(path));
            reportActionStatus(*statePointer, OsApplicationCommandLine::Action::Kind::Screenshot, path, written);
        });
        return;
    }
    reportActionStatus(state, action.kind, action.value, status);
}

static void poll(State& state)
{
    gint64 now = g_get_monotonic_time();
    bool quiet = state.stage != Stage::Launching && !state.takingPicture && OsApplicationHost::pendingWork().empty();
    state.quietChecks = quiet ? state.quietChecks + 1 : 0;
    bool settled = state.quietChecks >= quietChecksNeeded;
    switch (state.stage) {
    case Stage::Launching:
    case Stage::Running:
        if (settled && state.nextAction < state.commandLine.actions.size()) {
            // Each step acts once the previous one has settled.
            performAction(state, state.commandLine.actions[state.nextAction++]);
            state.quietChecks = 0;
            return;
        }
        if (state.commandLine.stay || state.windowShown)
            return;
        if (settled) {
            log().info("The application is quiescent; terminating");
            finishRunning(state);
        } else if (now - state.launchStarted > microseconds(state.configuration.quiescenceCap)) {
            std::string pending;
            for (auto const& line : OsApplicationHost::pendingWork())
                pending += (pending.empty() ? "" : "; ") + line;
            log().error("The application is not quiescent after {} seconds ({}); terminating anyway",
                OsToSeconds(state.configuration.quiescenceCap), OsPublic(pending));
            finishRunning(state);
        }
        return;
    case Stage::Background:
        if (settled || now > state.deadline)
            terminate(state);
        return;
    case Stage::Terminating:
        if (settled || now > state.deadline) {
            state.stage = Stage::Done;
            OsRunLoop::main().stop();
        }
        return;
    case Stage::Done:
        return;
    }
}

// The end of the running stage: what the command line asked for, then the
// background.
static void finishRunning(State& state)
{
    if (state.stage != Stage::Launching && state.stage != Stage::Running)
        return;
    state.stage = Stage::Background;
    if (state.commandLine.dumpScreen) {
        auto window = OsWindow::keyWindow();
        state.out(window ? window->dumpViewTree() : std::string("(no key window)\n"));
    }
    for (auto const& [name, value] : state.commandLine.options) {
        OsApplicationHost::OptionHandler handler;
        {
            auto& registry = OsApplicationHostDetail::registry();
            std::lock_guard lock(registry.lock);
            auto found = registry.options.find(name);
            if (found != registry.options.end())
                handler = found->second.handler;
        }
        if (!handler)
            continue;
        if (auto status = handler(value); !status) {
            state.err("--" + name + ": " + status.error().localizedDescription() + "\n");
            state.exitStatus = 1;
        }
    }
    state.application->enterBackground();
    OsDuration cap = state.signalCount ? state.configuration.signalDrainCap : state.configuration.backgroundDrainCap;
    state.deadline = g_get_monotonic_time() + microseconds(cap);
    state.quietChecks = 0;
}

static void terminate(State& state)
{
    state.stage = Stage::Terminating;
    state.application->terminate();
    OsDuration cap = state.signalCount ? state.configuration.signalDrainCap : state.configuration.terminationDrainCap;
    state.deadline = g_get_monotonic_time() + microseconds(cap);
    state.quietChecks = 0;
}

static void handleSignal(State& state, int signalNumber)
{
    ++state.signalCount;
    if (state.signalCount > 1) {
        // The user insists: no more waiting.
        _exit(128 + signalNumber);
    }
    log().notice("Received signal {}; terminating", signalNumber);
    if (state.stage == Stage::Launching || state.stage == Stage::Running) {
        finishRunning(state);
    } else if (state.stage == Stage::Background || state.stage == Stage::Terminating) {
        state.deadline = std::min(state.deadline, g_get_monotonic_time() + microseconds(state.configuration.signalDrainCap));
    }
}

static gboolean pollSourceCallback(gpointer)
{
    if (auto* state = current())
        poll(*state);
    return G_SOURCE_CONTINUE;
}

static gboolean signalSourceCallback(gpointer data)
{
    if (auto* state = current())
        handleSignal(*state, GPOINTER_TO_INT(data));
    return G_SOURCE_CONTINUE;
}

static void attachSources(State& state)
{
    auto* context = static_cast<GMainContext*>(OsRunLoop::main().glibContext());
    for (int signalNumber : { SIGINT, SIGTERM }) {
        GSource* source = g_unix_signal_source_new(signalNumber);
        g_source_set_callback(source, signalSourceCallback, GINT_TO_POINTER(signalNumber), nullptr);
        g_source_attach(source, context);
        state.sources.push_back(source);
    }
    GSource* poller = g_timeout_source_new(pollIntervalMilliseconds);
    g_source_set_callback(poller, pollSourceCallback, nullptr, nullptr);
    g_source_attach(poller, context);
    state.sources.push_back(poller);
}

static void detachSources(State& state)
{
    for (GSource* source : state.sources) {
        g_source_destroy(source);
        g_source_unref(source);
    }
    state.sources.clear();
}

// The launch steps that follow the first turns of the main loop: becoming
// active, then one command-line item per turn.
static void deliverItem(size_t index)
{
    auto* state = current();
    if (!state || state->stage != Stage::Launching)
        return;
    auto const& items = state->commandLine.items;
    if (index >= items.size()) {
        state->stage = Stage::Running;
        log().info("Launch complete");
        return;
    }
    auto const& item = items[index];
    OsOpenURLContext context { item.url, {} };
    context.options.openInPlace = false;
    log().info("Opening {} {}", OsPublic(item.isFile ? "file" : "URL"), item.url.absoluteString());
    if (!state->application->deliverURLContexts({ context }))
        log().error("Nothing in the application took {}", item.url.absoluteString());
    OsDispatchQueue::main()->async([index] { deliverItem(index + 1); });
}
} // namespace OsApplicationHostDetail

void OsApplicationHost::registerOption(std::string const& name, std::string help, OptionHandler handler)
{
    auto& registry = OsApplicationHostDetail::registry();
    std::lock_guard lock(registry.lock);
    registry.options[name] = { std::move(help), std::move(handler) };
}

void OsApplicationHost::unregisterOption(std::string const& name)
{
    auto& registry = OsApplicationHostDetail::registry();
    std::lock_guard lock(registry.lock);
    registry.options.erase(name);
}

uint64_t OsApplicationHost::addQuiescenceProbe(std::string name, std::function<int64_t()> pending)
{
    auto& registry = OsApplicationHostDetail::registry();
    std::lock_guard lock(registry.lock);
    uint64_t token = registry.nextProbe++;
    registry.probes[token] = { std::move(name), std::move(pending) };
    return token;
}

void OsApplicationHost::removeQuiescenceProbe(uint64_t token)
{
    auto& registry = OsApplicationHostDetail::registry();
    std::lock_guard lock(registry.lock);
    registry.probes.erase(token);
}

void OsApplicationHost::setHandledFilesProbe(std::function<int64_t()> handled)
{
    auto& registry = OsApplicationHostDetail::registry();
    std::lock_guard lock(registry.lock);
    registry.handledFiles = std::move(handled);
}

std::vector<std::string> OsApplicationHost::pendingWork()
{
    using namespace OsApplicationHostDetail;
    std::vector<std::string> pending;
    // A run started to open files is done when they are handled and their
    // work is: a deferred reload or a periodic refresh is not worth waiting for.
    bool timersAreWork = true;
    if (auto* state = current(); state && state->stage != Stage::Launching && !state->commandLine.stay) {
        int64_t files = std::count_if(state->commandLine.items.begin(), state->commandLine.items.end(), [](auto const& item) { return item.isFile; });
        std::function<int64_t()> handled;
        {
            auto& registry = OsApplicationHostDetail::registry();
            std::lock_guard lock(registry.lock);
            handled = registry.handledFiles;
        }
        timersAreWork = !(files > 0 && handled && handled() >= files);
    }
    if (int64_t count = OsRunLoop::main().pendingWork(timersAreWork ? delayedWorkHorizon : OsDuration::zero()))
        pending.push_back("main loop: " + std::to_string(count));
    if (int64_t count = OsDispatchActivity::pendingBlocks())
        pending.push_back("dispatch blocks: " + std::to_string(count));
    std::optional<OsTimePoint> earliest;
    if (timersAreWork && OsDispatchActivity::pendingDelayedCalls(&earliest, delayedWorkHorizon) > 0 && earliest
        && *earliest - OsClock::now() <= delayedWorkHorizon)
        pending.push_back("delayed calls due within 2 s");
    if (auto* state = current(); state && state->application) {
        if (int64_t count = state->application->backgroundTaskCount())
            pending.push_back("background tasks: " + std::to_string(count));
    }
    std::vector<std::pair<std::string, std::function<int64_t()>>> probes;
    {
        auto& registry = OsApplicationHostDetail::registry();
        std::lock_guard lock(registry.lock);
        for (auto const& entry : registry.probes)
            probes.push_back(entry.second);
    }
    for (auto const& [name, probe] : probes) {
        if (int64_t count = probe ? probe() : 0)
            pending.push_back(name + ": " + std::to_string(count));
    }
    return pending;
}

std::string OsApplicationHost::usage(std::string const& program)
{
    std::string text = "Usage: " + program + " [options] [file or URL...]\n"
        "Runs the application on the device folder (FOLIRA_HOME), opens each file and URL after launch,\n"
        "and ends once everything is done.\n\n"
        "Options:\n"
        "  --stay           keep running until interrupted\n"
        "  --dump-screen    print the view tree of the key window before ending\n"
        "  --headless       show no window, and end once everything is done\n"
        "  --tap X,Y        tap the screen at the point (in points)\n"
        "  --drag X1,Y1:X2,Y2  drag from one point to the other\n"
        "  --press KEY      press a key: Right, Escape, Return, cmd+f...\n"
        "  --screenshot FILE.png  write a picture of the screen\n"
        "The last four act in the order given, each once the application has settled.\n"
        "  --help           print this text\n";
    auto& registry = OsApplicationHostDetail::registry();
    std::lock_guard lock(registry.lock);
    for (auto const& [name, option] : registry.options) {
        std::string left = "  --" + name;
        if (left.size() < 19)
            left.append(19 - left.size(), ' ');
        else
            left += "  ";
        text += left + option.help + "\n";
    }
    return text;
}

int OsApplicationHost::run(Configuration configuration)
{
    using namespace OsApplicationHostDetail;
    if (current()) {
        log().fault("An application host is already running in this process");
        return 1;
    }
    if (!configuration.standardOutput)
        configuration.standardOutput = [](std::string const& text) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        };
    if (!configuration.standardError)
        configuration.standardError = [](std::string const& text) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
        };

    State state;
    state.configuration = std::move(configuration);
    std::string program = state.configuration.arguments.empty() ? "folira" : state.configuration.arguments.front();
    if (auto slash = program.rfind('/'); slash != std::string::npos)
        program = program.substr(slash + 1);

    std::vector<std::string> knownOptions;
    {
        auto& registry = OsApplicationHostDetail::registry();
        std::lock_guard lock(registry.lock);
        for (auto const& entry : registry.options)
            knownOptions.push_back(entry.first);
    }
    std::vector<std::string> arguments;
    if (state.configuration.arguments.size() > 1)
        arguments.assign(state.configuration.arguments.begin() + 1, state.configuration.arguments.end());
    auto commandLine = OsApplicationCommandLine::parse(arguments, knownOptions);
    if (!commandLine) {
        state.err(program + ": " + commandLine.error().localizedDescription() + "\n" + usage(program));
        return 2;
    }
    state.commandLine = std::move(*commandLine);
    if (state.commandLine.help) {
        state.out(usage(program));
        return 0;
    }

    OsProcessInfo::setArguments(state.configuration.arguments);
    OsRunLoop::main();
    auto const& applicationClass = state.configuration.applicationClassName;
    state.application = applicationClass.empty() ? OsApplication::create()
                                                 : OsClassRegistry::createInstanceAs<OsApplication>(applicationClass);
    if (!state.application) {
        state.err(program + ": the application class " + applicationClass + " is not registered as an application class\n");
        return 1;
    }
    OsApplication::setSharedApplication(state.application);
    std::shared_ptr<OsApplicationDelegate> delegate;
    auto const& delegateClass = state.configuration.delegateClassName;
    if (!delegateClass.empty()) {
        state.delegateObject = OsClassRegistry::createInstance(delegateClass);
        delegate = std::dynamic_pointer_cast<OsApplicationDelegate>(state.delegateObject);
        if (!delegate) {
            state.err(program + ": the delegate class " + delegateClass + " is not registered as an application delegate\n");
            OsApplication::setSharedApplication(nullptr);
            return 1;
        }
        state.application->setDelegate(delegate);
    }

    current() = &state;
    attachSources(state);
    state.launchStarted = g_get_monotonic_time();
    log().info("Launching {}", OsPublic(state.application->className()));
    state.application->loadStoredSessions();
    state.application->finishLaunching({});
    state.application->connectScene(state.application->sessionToRestore(), {});
    OsDispatchQueue::main()->async([] {
        auto* state = current();
        if (!state || state->stage != Stage::Launching)
            return;
        state->application->becomeActive();
        OsDispatchQueue::main()->async([] { deliverItem(0); });
    });

    if (state.configuration.opensWindow && !state.commandLine.headless && OsDisplayWindow::isDisplayAvailable()) {
        // Closing the window ends the program as a termination request does.
        state.windowShown = OsDisplayWindow::open([] {
            auto* state = current();
            if (!state)
                return;
            state->windowShown = false;
            if (state->stage == Stage::Launching || state->stage == Stage::Running) {
                log().notice("The window was closed; terminating");
                finishRunning(*state);
            }
        });
    }

    OsRunLoop::main().run();

    OsDisplayWindow::close();
    detachSources(state);
    current() = nullptr;
    OsApplication::setSharedApplication(nullptr);
    state.application.reset();
    state.delegateObject.reset();
    return state.exitStatus;
}
