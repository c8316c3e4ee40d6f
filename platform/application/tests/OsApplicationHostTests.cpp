#include "OsApplication.h"
#include "OsApplicationCommandLine.h"
#include "OsApplicationDelegate.h"
#include "OsApplicationHost.h"
#include "OsApplicationManifest.h"
#include "OsClassRegistry.h"
#include "OsDevice.h"
#include "OsDispatch.h"
#include "OsLabel.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsRunLoop.h"
#include "OsSceneSession.h"
#include "OsSceneSessionStore.h"
#include "OsTestSupport.h"
#include "OsUserActivity.h"
#include "OsViewController.h"
#include "OsWindow.h"
#include "OsWindowScene.h"
#include "OsWindowSceneDelegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace OsApplicationHostTestsDetail {
namespace fs = std::filesystem;

// What the test's application and scene delegates saw, in order. A child
// process also appends each line to the file named by
// FOLIRA_HOST_TEST_EVENTS, written at once so that nothing is lost when the
// process ends abruptly.
struct Record {
    std::vector<std::string> events;
    std::vector<OsOpenURLContext> openedContexts;
    std::shared_ptr<OsSceneSession> connectedSession;
    std::shared_ptr<OsUserActivity> connectedRestorationActivity;
    int eventsFile { -1 };

    void add(std::string const& event)
    {
        events.push_back(event);
        if (eventsFile >= 0) {
            std::string line = event + "\n";
            [[maybe_unused]] auto written = ::write(eventsFile, line.data(), line.size());
        }
    }
};

// Per-test behaviour of the delegates.
struct Hooks {
    std::function<void(OsApplication&)> didFinishLaunching;
    std::function<void(OsApplication&)> didBecomeActive;
    std::function<void(OsApplication&)> didEnterBackground;
    std::function<void(OsApplication&)> willTerminate;
    std::function<std::shared_ptr<OsUserActivity>()> restorationActivity;
};

Record& record()
{
    static Record record;
    return record;
}

Hooks& hooks()
{
    static Hooks hooks;
    return hooks;
}

class HostTestAppDelegate : public OsObject, public OsApplicationDelegate {
public:
    static std::shared_ptr<HostTestAppDelegate> create() { return std::shared_ptr<HostTestAppDelegate>(new HostTestAppDelegate); }
    bool applicationWillFinishLaunchingWithOptions(OsApplication&, OsDictionary const&) override
    {
        record().add("app.willFinishLaunching");
        return true;
    }
    bool applicationDidFinishLaunchingWithOptions(OsApplication& application, OsDictionary const&) override
    {
        record().add("app.didFinishLaunching");
        if (hooks().didFinishLaunching)
            hooks().didFinishLaunching(application);
        return true;
    }
    void applicationDidBecomeActive(OsApplication& application) override
    {
        record().add("app.didBecomeActive");
        if (hooks().didBecomeActive)
            hooks().didBecomeActive(application);
    }
    void applicationWillResignActive(OsApplication&) override { record().add("app.willResignActive"); }
    void applicationDidEnterBackground(OsApplication& application) override
    {
        record().add("app.didEnterBackground");
        if (hooks().didEnterBackground)
            hooks().didEnterBackground(application);
    }
    void applicationWillEnterForeground(OsApplication&) override { record().add("app.willEnterForeground"); }
    void applicationWillTerminate(OsApplication& application) override
    {
        record().add("app.willTerminate");
        if (hooks().willTerminate)
            hooks().willTerminate(application);
    }
    void applicationDidDiscardSceneSessions(OsApplication&, std::vector<std::shared_ptr<OsSceneSession>> const& sessions) override
    {
        record().add("app.didDiscard:" + std::to_string(sessions.size()));
    }

private:
    HostTestAppDelegate() = default;
};

class HostTestSceneDelegate : public OsObject, public OsWindowSceneDelegate {
public:
    static std::shared_ptr<HostTestSceneDelegate> create() { return std::shared_ptr<HostTestSceneDelegate>(new HostTestSceneDelegate); }

    void sceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const& scene, std::shared_ptr<OsSceneSession> const& session,
        OsSceneConnectionOptions const& options) override
    {
        std::string event = "scene.willConnect";
        for (auto const& activity : options.userActivities)
            event += ":" + activity->activityType();
        record().add(event);
        record().connectedSession = session;
        record().connectedRestorationActivity = session->stateRestorationActivity();
        auto root = OsViewController::create();
        root->view()->addSubview(OsLabel::create("Ready", OsRect(0, 0, 200, 40)));
        m_window = OsWindow::createWithWindowScene(std::dynamic_pointer_cast<OsWindowScene>(scene));
        m_window->setRootViewController(root);
        m_window->makeKeyAndVisible();
    }
    void sceneDidDisconnect(std::shared_ptr<OsScene> const&) override { record().add("scene.didDisconnect"); }
    void sceneDidBecomeActive(std::shared_ptr<OsScene> const&) override { record().add("scene.didBecomeActive"); }
    void sceneWillResignActive(std::shared_ptr<OsScene> const&) override { record().add("scene.willResignActive"); }
    void sceneWillEnterForeground(std::shared_ptr<OsScene> const&) override { record().add("scene.willEnterForeground"); }
    void sceneDidEnterBackground(std::shared_ptr<OsScene> const&) override { record().add("scene.didEnterBackground"); }
    void sceneOpenURLContexts(std::shared_ptr<OsScene> const&, std::vector<OsOpenURLContext> const& contexts) override
    {
        for (auto const& context : contexts) {
            record().add("scene.open:" + context.url.absoluteString());
            record().openedContexts.push_back(context);
        }
    }
    void sceneContinueUserActivity(std::shared_ptr<OsScene> const&, std::shared_ptr<OsUserActivity> const& activity) override
    {
        record().add("scene.continue:" + activity->activityType());
    }
    std::shared_ptr<OsUserActivity> stateRestorationActivityForScene(std::shared_ptr<OsScene> const&) override
    {
        return hooks().restorationActivity ? hooks().restorationActivity() : nullptr;
    }
    std::shared_ptr<OsWindow> window() const override { return m_window; }

private:
    HostTestSceneDelegate() = default;
    std::shared_ptr<OsWindow> m_window;
};

// A fresh record, the test classes registered, and a manifest that routes
// window scenes to the test's scene delegate.
void prepare(bool multipleScenes = false)
{
    record() = Record {};
    hooks() = Hooks {};
    OsClassRegistry::registerClass("HostTestAppDelegate", [] { return HostTestAppDelegate::create(); });
    OsClassRegistry::registerClass("HostTestSceneDelegate", [] { return HostTestSceneDelegate::create(); });
    OsApplicationManifest manifest;
    manifest.bundleIdentifier = "com.example.hosttest";
    manifest.urlSchemes = { "hosttest" };
    manifest.supportsMultipleScenes = multipleScenes;
    manifest.sceneConfigurations = { OsSceneConfiguration { "Default Configuration", OsWindowSceneSessionRoleApplication,
        "HostTestSceneDelegate", "" } };
    OsApplicationManifest::setMain(manifest);
    OsDevice::setProfileForTesting(OsDeviceProfile::tablet());
}

struct HostRun {
    int status { -1 };
    std::string out;
    std::string err;
};

HostRun runHost(std::vector<std::string> arguments, OsDuration quiescenceCap = OsSeconds(60))
{
    HostRun run;
    OsApplicationHost::Configuration configuration;
    configuration.arguments = { "hosttest" };
    configuration.arguments.insert(configuration.arguments.end(), arguments.begin(), arguments.end());
    configuration.delegateClassName = "HostTestAppDelegate";
    configuration.quiescenceCap = quiescenceCap;
    configuration.standardOutput = [&](std::string const& text) { run.out += text; };
    configuration.standardError = [&](std::string const& text) { run.err += text; };
    run.status = OsApplicationHost::run(configuration);
    return run;
}

size_t indexOf(std::vector<std::string> const& events, std::string const& event)
{
    auto found = std::find(events.begin(), events.end(), event);
    return found == events.end() ? SIZE_MAX : size_t(found - events.begin());
}
} // namespace OsApplicationHostTestsDetail

using namespace OsApplicationHostTestsDetail;

TEST(OsApplicationHost, LifeCycleRunsInThePlatformsOrderAndPostsItsNotifications)
{
    prepare();
    std::vector<OsNotificationObserverRef> observers;
    for (char const* name : { OsApplicationDidFinishLaunchingNotification, OsApplicationDidBecomeActiveNotification,
             OsApplicationWillResignActiveNotification, OsApplicationDidEnterBackgroundNotification,
             OsApplicationWillEnterForegroundNotification, OsApplicationWillTerminateNotification }) {
        observers.push_back(OsNotificationCenter::defaultCenter()->addObserverForName(name, nullptr, nullptr,
            [](OsNotification const& notification) { record().add("note:" + notification.name); }));
    }
    auto run = runHost({});
    for (auto& observer : observers)
        OsNotificationCenter::defaultCenter()->removeObserver(observer);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(record().events,
        (std::vector<std::string> { "app.willFinishLaunching", "app.didFinishLaunching",
            "note:OsApplicationDidFinishLaunchingNotification", "scene.willConnect", "scene.willEnterForeground",
            "scene.didBecomeActive", "app.didBecomeActive", "note:OsApplicationDidBecomeActiveNotification",
            "scene.willResignActive", "app.willResignActive", "note:OsApplicationWillResignActiveNotification",
            "scene.didEnterBackground", "app.didEnterBackground", "note:OsApplicationDidEnterBackgroundNotification",
            "app.willTerminate", "note:OsApplicationWillTerminateNotification" }));
    EXPECT_EQ(OsApplication::sharedApplication()->delegate(), nullptr) << "the host's application is gone";
}

TEST(OsApplicationHost, CommandLineFilesAndURLsReachTheSceneDelegateAfterLaunch)
{
    prepare();
    auto folder = OsTestMakeTemporaryFolder("opened");
    auto book = folder / "A Book.epub";
    std::ofstream(book) << "not really a book";
    auto run = runHost({ book.string(), "hosttest://item/1?x=2" });
    EXPECT_EQ(run.status, 0) << run.err;

    auto const& contexts = record().openedContexts;
    ASSERT_EQ(contexts.size(), 2u);
    EXPECT_EQ(contexts[0].url, OsURL::fileURL(book.string()));
    EXPECT_TRUE(contexts[0].url.isFileURL());
    EXPECT_EQ(contexts[0].url.filePath(), book.string());
    EXPECT_FALSE(contexts[0].options.openInPlace);
    EXPECT_FALSE(contexts[0].options.sourceApplication);
    EXPECT_EQ(contexts[1].url.absoluteString(), "hosttest://item/1?x=2");
    auto const& events = record().events;
    EXPECT_LT(indexOf(events, "app.didBecomeActive"), indexOf(events, "scene.open:" + contexts[0].url.absoluteString()));
    EXPECT_LT(indexOf(events, "scene.open:hosttest://item/1?x=2"), indexOf(events, "app.didEnterBackground"));
}

TEST(OsApplicationHost, BadCommandLinesStopBeforeAnythingIsMade)
{
    prepare();
    for (auto const& arguments : std::vector<std::vector<std::string>> { { "--bogus" }, { "/no/such/book.epub" }, { "--stay=yes" } }) {
        SCOPED_TRACE(arguments.front());
        auto run = runHost(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("Usage:"), std::string::npos) << run.err;
        EXPECT_TRUE(record().events.empty());
    }
    auto help = runHost({ "--help" });
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--dump-screen"), std::string::npos);
}

TEST(OsApplicationCommandLine, ArgumentsAreOptionsFilesOrURLs)
{
    auto folder = OsTestMakeTemporaryFolder("arguments");
    std::ofstream(folder / "-dash.epub") << "x";
    struct Case {
        std::vector<std::string> arguments;
        bool ok;
        std::string check; // what the parse must show
    };
    std::vector<Case> const cases = {
        { { "--stay", "--dump-screen" }, true, "stay dump" },
        { { "--report=all", "--report" }, true, "options report=all report=" },
        { { "hosttest://item/7" }, true, "url hosttest://item/7" },
        { { "file:///tmp/x.epub" }, true, "file file:///tmp/x.epub" },
        { { folder.string() }, true, "file " + OsURL::fileURL(folder.string(), true).absoluteString() },
        { { "--", (folder / "-dash.epub").string() }, true, "file " + OsURL::fileURL((folder / "-dash.epub").string()).absoluteString() },
        { { "--unknown" }, false, "unknown option --unknown" },
        { { "-v" }, false, "unknown option -v" },
        { { "--dump-screen=1" }, false, "option --dump-screen takes no value" },
        { { "missing.epub" }, false, "no such file or folder: missing.epub" },
        { { "" }, false, "an empty argument is neither a file nor a URL" },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.check);
        auto parsed = OsApplicationCommandLine::parse(row.arguments, { "report" });
        ASSERT_EQ(parsed.hasValue(), row.ok);
        if (!row.ok) {
            EXPECT_EQ(parsed.error().localizedDescription(), row.check);
            EXPECT_TRUE(parsed.error().is(OsPlatformError::InvalidArgument));
            continue;
        }
        std::string shown;
        if (parsed->stay)
            shown += "stay ";
        if (parsed->dumpScreen)
            shown += "dump ";
        if (!parsed->options.empty()) {
            shown += "options";
            for (auto const& [name, value] : parsed->options)
                shown += " " + name + "=" + value;
            shown += " ";
        }
        for (auto const& item : parsed->items)
            shown += std::string(item.isFile ? "file " : "url ") + item.url.absoluteString() + " ";
        if (!shown.empty())
            shown.pop_back();
        EXPECT_EQ(shown, row.check);
    }
}

TEST(OsApplicationHost, SceneSessionsAndTheirRestorationActivitySurviveARestart)
{
    prepare();
    hooks().restorationActivity = [] {
        auto activity = OsUserActivity::create("hosttest.restore");
        activity->setUserInfo({ { "item", "A" }, { "page", 12 } });
        return activity;
    };
    hooks().didBecomeActive = [](OsApplication&) { record().connectedSession->setUserInfo({ { "kind", "primary" } }); };
    ASSERT_EQ(runHost({}).status, 0);
    ASSERT_TRUE(record().connectedSession);
    std::string firstIdentifier = record().connectedSession->persistentIdentifier();

    prepare();
    ASSERT_EQ(runHost({}).status, 0);
    auto session = record().connectedSession;
    ASSERT_TRUE(session);
    EXPECT_EQ(session->persistentIdentifier(), firstIdentifier);
    EXPECT_EQ(session->configuration().delegateClassName, "HostTestSceneDelegate");
    EXPECT_EQ(session->userInfo(), (OsDictionary { { "kind", "primary" } }));
    auto activity = record().connectedRestorationActivity;
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityType(), "hosttest.restore");
    EXPECT_EQ(activity->userInfo(), (OsDictionary { { "item", "A" }, { "page", 12 } }));
}

TEST(OsApplicationHost, ADamagedSessionStoreIsKeptAsideAndTheLaunchGoesOn)
{
    prepare();
    auto path = OsSceneSessionStore::path();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "this is no property list";
    ASSERT_EQ(runHost({}).status, 0);
    ASSERT_TRUE(record().connectedSession);
    std::ifstream aside(path + ".corrupt");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "this is no property list");
    auto stored = OsSceneSessionStore::load();
    ASSERT_TRUE(stored) << stored.error().description();
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front()->persistentIdentifier(), record().connectedSession->persistentIdentifier());
}

TEST(OsApplicationHost, QuiescenceWaitsForBackgroundTasksAndBlockChainsButNotForALaterTimer)
{
    // Each row keeps the program busy with one kind of work only, long past
    // the host's own settling time, so the row fails if that kind is missed.
    struct Case {
        char const* name;
        bool backgroundTask;
        int chainSteps;
    };
    for (auto row : { Case { "background task", true, 0 }, Case { "chain of blocks", false, 120 } }) {
        SCOPED_TRACE(row.name);
        prepare();
        std::atomic<bool> taskEnded { false };
        std::atomic<int> stepsRun { 0 };
        bool timerFired = false;
        OsCancellableRef timer;
        auto laterCallRan = std::make_shared<std::atomic<bool>>(false);
        std::vector<std::string> atBackground;
        auto first = OsDispatchQueue::createSerial("hosttest.chain.first");
        auto second = OsDispatchQueue::createSerial("hosttest.chain.second");
        // Hops between two serial queues and the main queue, each step
        // handing the next one on before it ends.
        std::function<void(int)> step = [&](int remaining) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++stepsRun;
            if (remaining == 0)
                return;
            auto next = [&step, remaining] { step(remaining - 1); };
            if (remaining % 3 == 0)
                OsDispatchQueue::main()->async(next);
            else
                (remaining % 2 ? first : second)->async(next);
        };
        hooks().didFinishLaunching = [&](OsApplication& application) {
            if (row.backgroundTask) {
                auto task = application.beginBackgroundTask("hosttest.work", {});
                auto app = application.sharedAs<OsApplication>();
                std::thread([app, task, &taskEnded] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(900));
                    taskEnded = true;
                    app->endBackgroundTask(task);
                }).detach();
            }
            if (row.chainSteps)
                first->async([&step, &row] { step(row.chainSteps); });
            timer = OsRunLoop::main().performAfterDelay(OsSeconds(60), [&] { timerFired = true; });
            second->after(OsSeconds(60), [late = laterCallRan] { *late = true; });
        };
        hooks().didEnterBackground = [&](OsApplication&) {
            atBackground = { taskEnded || !row.backgroundTask ? "no task running" : "task running",
                "steps " + std::to_string(stepsRun.load()), timerFired || *laterCallRan ? "timer fired" : "timer waiting" };
        };
        OsLogStore::clear();
        auto run = runHost({}, OsSeconds(20));
        if (timer)
            timer->cancel();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(atBackground, (std::vector<std::string> { "no task running",
                                    "steps " + std::to_string(row.chainSteps ? row.chainSteps + 1 : 0), "timer waiting" }));
        EXPECT_TRUE(OsLogStore::find("is not quiescent").empty()) << "quiescence came before the cap";
    }
}

// Work deferred by a second is waited for; a time-out set three seconds ahead
// is not, though it comes due within the host's horizon while the run settles.
TEST(OsApplicationHost, QuiescenceWaitsForDeferredWorkButNotForTimeOuts)
{
    prepare();
    std::atomic<bool> deferredRan { false }, timeOutRan { false }, timerFired { false };
    OsCancellableRef timer;
    std::vector<std::string> atBackground;
    hooks().didFinishLaunching = [&](OsApplication&) {
        OsDispatchQueue::main()->after(OsSeconds(1), [&] { deferredRan = true; });
        OsDispatchQueue::main()->after(OsSeconds(3), [&] { timeOutRan = true; });
        timer = OsRunLoop::main().performAfterDelay(OsSeconds(3), [&] { timerFired = true; });
    };
    hooks().didEnterBackground = [&](OsApplication&) {
        atBackground = { deferredRan ? "deferred ran" : "deferred waiting", timeOutRan || timerFired ? "time-out fired" : "time-out waiting" };
    };
    auto run = runHost({}, OsSeconds(20));
    if (timer)
        timer->cancel();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(atBackground, (std::vector<std::string> { "deferred ran", "time-out waiting" }));
}

// A periodic refresh keeps a plain launch waiting, but a run started to open
// files ends once the program has handled them.
TEST(OsApplicationHost, ARunGivenFilesEndsOnceTheyAreHandledNotOnTimers)
{
    struct Case {
        char const* name;
        bool withFile;
        int64_t handled;
        bool endsBeforeTheCap;
    };
    auto folder = OsTestMakeTemporaryFolder("handled");
    auto book = folder / "Handled.epub";
    std::ofstream(book) << "a book";
    for (auto row : { Case { "file handled", true, 1, true }, Case { "file not yet handled", true, 0, false },
             Case { "no file", false, 1, false } }) {
        SCOPED_TRACE(row.name);
        prepare();
        std::shared_ptr<OsTimer> refresh;
        int refreshes = 0;
        hooks().didFinishLaunching = [&](OsApplication&) {
            refresh = OsTimer::scheduledTimer(std::chrono::milliseconds(300), true, [&](OsTimer&) { ++refreshes; });
        };
        // Only the running stage is under test.
        hooks().didEnterBackground = [&](OsApplication&) { refresh->invalidate(); };
        OsApplicationHost::setHandledFilesProbe([handled = row.handled] { return handled; });
        OsLogStore::clear();
        auto run = runHost(row.withFile ? std::vector<std::string> { book.string() } : std::vector<std::string> {}, OsSeconds(2));
        OsApplicationHost::setHandledFilesProbe(nullptr);
        if (refresh)
            refresh->invalidate();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(OsLogStore::find("is not quiescent").empty(), row.endsBeforeTheCap);
        if (row.endsBeforeTheCap)
            EXPECT_LT(refreshes, 3) << "it did not wait for the refreshes";
    }
}

TEST(OsApplicationHost, DumpScreenAndProgramOptionsRunBeforeTheBackground)
{
    prepare();
    OsApplicationHost::registerOption("hosttest-report", "prints a report", [](std::string const& value) -> OsStatus {
        record().add("option:" + value);
        if (value == "fail")
            return OsError(OsPlatformError::InvalidArgument, "cannot report that");
        return {};
    });
    auto run = runHost({ "--dump-screen", "--hosttest-report=all" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
        "OsWindow frame=(0, 0, 1180, 820) key\n"
        "  OsView frame=(0, 0, 1180, 820) vc=OsViewController\n"
        "    OsLabel frame=(0, 0, 200, 40) label=\"Ready\"\n");
    EXPECT_LT(indexOf(record().events, "option:all"), indexOf(record().events, "app.didEnterBackground"));
    EXPECT_NE(OsApplicationHost::usage("hosttest").find("--hosttest-report"), std::string::npos);

    prepare();
    auto failed = runHost({ "--hosttest-report=fail" });
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("--hosttest-report: cannot report that"), std::string::npos) << failed.err;
    EXPECT_NE(indexOf(record().events, "app.willTerminate"), SIZE_MAX) << "a failed option still ends in order";
    OsApplicationHost::unregisterOption("hosttest-report");
}

// The child half of SignalsEndTheProgramInOrder: runs the host in a process
// of its own, as the mode in FOLIRA_HOST_TEST_MODE asks, and exits with the
// host's status.
TEST(OsApplicationHostChild, RunAsChildProcess)
{
    char const* mode = std::getenv("FOLIRA_HOST_TEST_MODE");
    if (!mode)
        GTEST_SKIP() << "runs only as the child of SignalsEndTheProgramInOrder";
    prepare();
    record().eventsFile = ::open(std::getenv("FOLIRA_HOST_TEST_EVENTS"), O_WRONLY | O_APPEND | O_CREAT, 0644);
    std::string which = mode;
    if (which == "launch" || which == "twice") {
        hooks().didFinishLaunching = [](OsApplication&) { ::kill(::getpid(), SIGTERM); };
    } else if (which == "stay") {
        hooks().didBecomeActive = [](OsApplication&) {
            OsDispatchQueue::main()->async([] { ::kill(::getpid(), SIGINT); });
        };
    }
    if (which == "twice") {
        hooks().didEnterBackground = [](OsApplication& application) {
            application.beginBackgroundTask("hosttest.never-ends", {});
            ::kill(::getpid(), SIGTERM);
        };
    }
    auto run = runHost({ "--stay" });
    ::_exit(run.status);
}

TEST(OsApplicationHost, SignalsEndTheProgramInOrder)
{
    struct Case {
        char const* mode;
        int status;
        bool terminates;
    };
    for (auto row : { Case { "launch", 0, true }, Case { "stay", 0, true }, Case { "twice", 128 + SIGTERM, false } }) {
        SCOPED_TRACE(row.mode);
        auto eventsPath = OsTestMakeTemporaryFolder("signals") / "events.txt";
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
            environment.emplace_back(*entry);
        environment.push_back(std::string("FOLIRA_HOST_TEST_MODE=") + row.mode);
        environment.push_back("FOLIRA_HOST_TEST_EVENTS=" + eventsPath.string());
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe";
        std::string filter = "--gtest_filter=OsApplicationHostChild.RunAsChildProcess";
        char* argv[] = { program.data(), filter.data(), nullptr };
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        int waitStatus = 0;
        ASSERT_EQ(::waitpid(child, &waitStatus, 0), child);
        ASSERT_TRUE(WIFEXITED(waitStatus)) << "the child was killed by signal " << WTERMSIG(waitStatus);
        EXPECT_EQ(WEXITSTATUS(waitStatus), row.status);

        std::ifstream file(eventsPath);
        std::vector<std::string> events;
        for (std::string line; std::getline(file, line);)
            events.push_back(line);
        size_t background = indexOf(events, "app.didEnterBackground");
        size_t terminate = indexOf(events, "app.willTerminate");
        EXPECT_NE(background, SIZE_MAX);
        if (row.terminates) {
            ASSERT_NE(terminate, SIZE_MAX);
            EXPECT_LT(background, terminate);
        } else {
            EXPECT_EQ(terminate, SIZE_MAX) << "a second signal exits at once";
        }
    }
}

TEST(OsApplication, SceneRequestsFollowTheMultipleSceneSupport)
{
    for (bool multiple : { false, true }) {
        SCOPED_TRACE(multiple ? "several scenes" : "one scene");
        prepare(multiple);
        auto application = OsApplication::create();
        OsApplication::setSharedApplication(application);
        auto delegate = HostTestAppDelegate::create();
        application->setDelegate(delegate);
        application->connectScene(nullptr, {});
        application->becomeActive();
        ASSERT_EQ(application->connectedScenes().size(), 1u);

        std::vector<std::string> errors;
        auto errorHandler = [&](OsError const& error) { errors.push_back(error.domain() + ":" + std::to_string(error.code())); };
        auto activity = OsUserActivity::create("hosttest.open");
        application->requestSceneSessionActivation(nullptr, activity, {}, errorHandler);
        auto stranger = OsSceneSession::create("not-ours", {});
        application->requestSceneSessionActivation(stranger, nullptr, {}, errorHandler);
        auto firstSession = application->connectedScenes().front()->session();
        application->requestSceneSessionActivation(firstSession, activity, {}, errorHandler);
        bool settled = false;
        OsDispatchQueue::main()->async([&] { settled = true; });
        ASSERT_EVENTUALLY(settled);

        if (multiple) {
            EXPECT_EQ(errors, (std::vector<std::string> { "OsSceneErrorDomain:1" }));
            ASSERT_EQ(application->connectedScenes().size(), 2u);
            EXPECT_EQ(application->connectedScenes().back()->activationState(), OsSceneActivationState::ForegroundActive);
            EXPECT_NE(indexOf(record().events, "scene.willConnect:hosttest.open"), SIZE_MAX);
        } else {
            EXPECT_EQ(errors, (std::vector<std::string> { "OsSceneErrorDomain:0", "OsSceneErrorDomain:1" }));
            EXPECT_EQ(application->connectedScenes().size(), 1u);
        }
        EXPECT_NE(indexOf(record().events, "scene.continue:hosttest.open"), SIZE_MAX) << "the connected scene continues it";

        errors.clear();
        size_t before = application->openSessions().size();
        application->requestSceneSessionDestruction(firstSession, {}, errorHandler);
        settled = false;
        OsDispatchQueue::main()->async([&] { settled = true; });
        ASSERT_EVENTUALLY(settled);
        EXPECT_EQ(application->openSessions().size(), multiple ? before - 1 : before);
        if (multiple) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(firstSession->scene(), nullptr);
            EXPECT_NE(indexOf(record().events, "scene.didDisconnect"), SIZE_MAX);
            EXPECT_NE(indexOf(record().events, "app.didDiscard:1"), SIZE_MAX);
        } else {
            EXPECT_EQ(errors, (std::vector<std::string> { "OsSceneErrorDomain:0" }));
        }
        OsApplication::setSharedApplication(nullptr);
    }
}

TEST(OsApplication, OwnSchemeURLsReachTheKeySceneAndOthersAreRefused)
{
    prepare();
    auto application = OsApplication::create();
    OsApplication::setSharedApplication(application);
    application->connectScene(nullptr, {});
    application->becomeActive();
    std::vector<std::string> results;
    application->openURL(*OsURL::parse("HOSTTEST://show/1"), {}, [&](bool ok) { results.push_back(ok ? "own:yes" : "own:no"); });
    application->openURL(*OsURL::parse("https://example.com/"), {}, [&](bool ok) { results.push_back(ok ? "web:yes" : "web:no"); });
    EXPECT_TRUE(results.empty()) << "completions come on a later turn";
    ASSERT_EVENTUALLY(results.size() == 2);
    EXPECT_NE(std::find(results.begin(), results.end(), "own:yes"), results.end());
    EXPECT_NE(std::find(results.begin(), results.end(), "web:no"), results.end());
    ASSERT_EQ(record().openedContexts.size(), 1u);
    EXPECT_EQ(record().openedContexts[0].options.sourceApplication, "com.example.hosttest");
    OsApplication::setSharedApplication(nullptr);
}

TEST(OsApplication, BackgroundTasksExpireAfterTheAllowanceOnTheVirtualClock)
{
    prepare();
    OsVirtualClockScope clock;
    auto application = OsApplication::create();
    OsApplication::setSharedApplication(application);
    OsBackgroundTaskIdentifier task = OsBackgroundTaskInvalid;
    bool expiredOnMain = false;
    task = application->beginBackgroundTask("hosttest.save", [&] {
        expiredOnMain = OsDispatchQueue::isMainThread();
        application->endBackgroundTask(task);
    });
    EXPECT_NE(task, OsBackgroundTaskInvalid);
    EXPECT_GT(application->backgroundTimeRemaining(), 1e9) << "no limit in the foreground";
    application->enterBackground();
    EXPECT_EQ(application->applicationState(), OsApplicationState::Background);
    EXPECT_DOUBLE_EQ(application->backgroundTimeRemaining(), OsApplication::backgroundTimeAllowance);
    clock.advance(10);
    EXPECT_EQ(application->backgroundTaskCount(), 1);
    clock.advance(25);
    ASSERT_EVENTUALLY(application->backgroundTaskCount() == 0);
    EXPECT_TRUE(expiredOnMain);
    application->endBackgroundTask(task); // already ended: reported, nothing else
    application->endBackgroundTask(OsBackgroundTaskInvalid);
    EXPECT_EQ(application->backgroundTaskCount(), 0);
    OsApplication::setSharedApplication(nullptr);
}
