#include "OsApplication.h"

#include "OsApplicationDelegate.h"
#include "OsApplicationManifest.h"
#include "OsClassRegistry.h"
#include "OsDevice.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsSceneDelegate.h"
#include "OsSceneSession.h"
#include "OsSceneSessionStore.h"
#include "OsScreen.h"
#include "OsUUID.h"
#include "OsUserActivity.h"
#include "OsWindow.h"
#include "OsWindowScene.h"

#include <algorithm>
#include <limits>

namespace OsApplicationDetail {
static OsLog const& log()
{
    static OsLog log("com.kestrane.platform", "Application");
    return log;
}

static std::mutex& sharedLock()
{
    static std::mutex lock;
    return lock;
}

static std::shared_ptr<OsApplication>& shared()
{
    static std::shared_ptr<OsApplication> application;
    return application;
}
} // namespace OsApplicationDetail

char const* OsApplicationStateName(OsApplicationState state)
{
    switch (state) {
    case OsApplicationState::Active:
        return "active";
    case OsApplicationState::Inactive:
        return "inactive";
    case OsApplicationState::Background:
        return "background";
    }
    return "unknown";
}

std::shared_ptr<OsApplication> OsApplication::create()
{
    return std::shared_ptr<OsApplication>(new OsApplication);
}

OsApplication::OsApplication() = default;

OsApplication::~OsApplication()
{
    if (m_expiration)
        m_expiration->cancel();
}

std::shared_ptr<OsApplication> OsApplication::sharedApplication()
{
    std::lock_guard lock(OsApplicationDetail::sharedLock());
    auto& shared = OsApplicationDetail::shared();
    if (!shared)
        shared = create();
    return shared;
}

void OsApplication::setSharedApplication(std::shared_ptr<OsApplication> application)
{
    std::lock_guard lock(OsApplicationDetail::sharedLock());
    OsApplicationDetail::shared() = std::move(application);
}

bool OsApplication::supportsMultipleScenes() const
{
    return OsApplicationManifest::main().supportsMultipleScenes;
}

void OsApplication::postNotification(char const* name)
{
    OsNotificationCenter::defaultCenter()->postNotificationName(name, sharedAs<OsObject>());
}

bool OsApplication::isProtectedDataAvailable() const
{
    return m_protectedDataAvailable.value_or(OsDevice::hasBeenUnlockedSinceBoot());
}

void OsApplication::setProtectedDataAvailableForTesting(bool available)
{
    if (available == isProtectedDataAvailable()) {
        m_protectedDataAvailable = available;
        return;
    }
    auto delegate = this->delegate();
    if (!available) {
        if (delegate)
            delegate->applicationProtectedDataWillBecomeUnavailable(*this);
        postNotification(OsApplicationProtectedDataWillBecomeUnavailableNotification);
        m_protectedDataAvailable = false;
    } else {
        m_protectedDataAvailable = true;
        if (delegate)
            delegate->applicationProtectedDataDidBecomeAvailable(*this);
        postNotification(OsApplicationProtectedDataDidBecomeAvailableNotification);
    }
}

void OsApplication::setAccessibilityEnabled(bool enabled)
{
    m_accessibilityEnabled = enabled;
    if (enabled && !m_accessibilityInitialized) {
        m_accessibilityInitialized = true;
        accessibilityInitialize();
    }
}

std::shared_ptr<OsWindow> OsApplication::keyWindow() const
{
    return OsWindow::keyWindow();
}

// MARK: Life cycle

bool OsApplication::finishLaunching(OsDictionary const& launchOptions)
{
    OS_ASSERT_MAIN_THREAD();
    auto keepAlive = sharedAs<OsApplication>();
    bool result = true;
    if (auto delegate = this->delegate()) {
        delegate->applicationWillFinishLaunchingWithOptions(*this, launchOptions);
        result = delegate->applicationDidFinishLaunchingWithOptions(*this, launchOptions);
    }
    postNotification(OsApplicationDidFinishLaunchingNotification);
    return result;
}

std::shared_ptr<OsWindowScene> OsApplication::makeScene(std::shared_ptr<OsSceneSession> const& session)
{
    auto const& configuration = session->configuration();
    std::string sceneClass = configuration.sceneClassName.empty() ? "OsWindowScene" : configuration.sceneClassName;
    auto scene = OsClassRegistry::createInstanceAs<OsWindowScene>(sceneClass);
    if (!scene) {
        OsApplicationDetail::log().error("Scene class {} is not a registered window scene class; using OsWindowScene",
            OsPublic(sceneClass));
        scene = OsWindowScene::create();
    }
    if (!configuration.delegateClassName.empty()) {
        auto delegate = OsClassRegistry::createInstanceAs<OsSceneDelegate>(configuration.delegateClassName);
        if (!delegate)
            OsApplicationDetail::log().error("Scene delegate class {} is not a registered scene delegate class",
                OsPublic(configuration.delegateClassName));
        scene->setDelegate(std::move(delegate));
    }
    return scene;
}

std::shared_ptr<OsScene> OsApplication::connectScene(std::shared_ptr<OsSceneSession> session,
    OsSceneConnectionOptions const& options)
{
    OS_ASSERT_MAIN_THREAD();
    auto keepAlive = sharedAs<OsApplication>();
    if (session) {
        if (auto scene = session->scene())
            return scene;
        if (std::find(m_sessions.begin(), m_sessions.end(), session) == m_sessions.end())
            m_sessions.push_back(session);
    } else {
        auto manifest = OsApplicationManifest::main();
        OsSceneConfiguration configuration = manifest.configurationForRole(OsWindowSceneSessionRoleApplication)
                                                 .value_or(OsSceneConfiguration {});
        session = OsSceneSession::create(OsUUID::random().uuidString(), configuration);
        if (auto delegate = this->delegate()) {
            if (auto chosen = delegate->applicationConfigurationForConnectingSceneSessionOptions(*this, session, options)) {
                if (chosen->role.empty())
                    chosen->role = OsWindowSceneSessionRoleApplication;
                session->m_configuration = *chosen;
            }
        }
        m_sessions.push_back(session);
        if (auto saved = saveSessions(); !saved)
            OsApplicationDetail::log().error("Could not store the scene sessions: {}", saved.error().description());
    }

    auto scene = makeScene(session);
    scene->m_session = session;
    session->m_scene = scene;
    m_scenes.push_back(scene);
    OsApplicationDetail::log().info("Connecting scene {} ({}) with delegate {}", OsPublic(session->persistentIdentifier()),
        OsPublic(scene->className()), OsPublic(scene->delegateDescription()));
    OsNotificationCenter::defaultCenter()->postNotificationName(OsSceneWillConnectNotification, scene);
    if (auto delegate = scene->delegate())
        delegate->sceneWillConnectToSessionOptions(scene, session, options);

    if (m_state == OsApplicationState::Background) {
        scene->m_activationState = OsSceneActivationState::Background;
    } else {
        sceneEnterForeground(scene);
        if (m_state == OsApplicationState::Active)
            sceneBecomeActive(scene);
    }
    return scene;
}

void OsApplication::disconnectScene(std::shared_ptr<OsScene> const& scene)
{
    OS_ASSERT_MAIN_THREAD();
    if (!scene || std::find(m_scenes.begin(), m_scenes.end(), scene) == m_scenes.end())
        return;
    sceneResignActive(scene);
    sceneEnterBackground(scene);
    if (auto delegate = scene->delegate())
        delegate->sceneDidDisconnect(scene);
    OsNotificationCenter::defaultCenter()->postNotificationName(OsSceneDidDisconnectNotification, scene);
    std::erase(m_scenes, scene);
    scene->m_activationState = OsSceneActivationState::Unattached;
    if (auto session = scene->session())
        session->m_scene.reset();
}

void OsApplication::sceneEnterForeground(std::shared_ptr<OsScene> const& scene)
{
    if (scene->m_activationState != OsSceneActivationState::Unattached
        && scene->m_activationState != OsSceneActivationState::Background)
        return;
    if (auto delegate = scene->delegate())
        delegate->sceneWillEnterForeground(scene);
    OsNotificationCenter::defaultCenter()->postNotificationName(OsSceneWillEnterForegroundNotification, scene);
    scene->m_activationState = OsSceneActivationState::ForegroundInactive;
}

void OsApplication::sceneBecomeActive(std::shared_ptr<OsScene> const& scene)
{
    if (scene->m_activationState != OsSceneActivationState::ForegroundInactive)
        return;
    scene->m_activationState = OsSceneActivationState::ForegroundActive;
    if (auto delegate = scene->delegate())
        delegate->sceneDidBecomeActive(scene);
    OsNotificationCenter::defaultCenter()->postNotificationName(OsSceneDidActivateNotification, scene);
}

void OsApplication::sceneResignActive(std::shared_ptr<OsScene> const& scene)
{
    if (scene->m_activationState != OsSceneActivationState::ForegroundActive)
        return;
    if (auto delegate = scene->delegate())
        delegate->sceneWillResignActive(scene);
    OsNotificationCenter::defaultCenter()->postNotificationName(OsSceneWillDeactivateNotification, scene);
    scene->m_activationState = OsSceneActivationState::ForegroundInactive;
}

void OsApplication::sceneEnterBackground(std::shared_ptr<OsScene> const& scene)
{
    if (scene->m_activationState != OsSceneActivationState::ForegroundInactive)
        return;
    scene->m_activationState = OsSceneActivationState::Background;
    auto delegate = scene->delegate();
    if (delegate)
        delegate->sceneDidEnterBackground(scene);
    OsNotificationCenter::defaultCenter()->postNotificationName(OsSceneDidEnterBackgroundNotification, scene);
    if (auto session = scene->session())
        session->m_stateRestorationActivity = delegate ? delegate->stateRestorationActivityForScene(scene) : nullptr;
}

void OsApplication::becomeActive()
{
    OS_ASSERT_MAIN_THREAD();
    auto keepAlive = sharedAs<OsApplication>();
    if (m_terminated)
        return;
    if (m_state == OsApplicationState::Background)
        return enterForeground();
    for (auto& scene : std::vector<std::shared_ptr<OsScene>>(m_scenes)) {
        sceneEnterForeground(scene);
        sceneBecomeActive(scene);
    }
    if (m_state == OsApplicationState::Active)
        return;
    m_state = OsApplicationState::Active;
    if (auto delegate = this->delegate())
        delegate->applicationDidBecomeActive(*this);
    postNotification(OsApplicationDidBecomeActiveNotification);
}

void OsApplication::resignActive()
{
    OS_ASSERT_MAIN_THREAD();
    auto keepAlive = sharedAs<OsApplication>();
    if (m_state != OsApplicationState::Active)
        return;
    for (auto& scene : std::vector<std::shared_ptr<OsScene>>(m_scenes))
        sceneResignActive(scene);
    if (auto delegate = this->delegate())
        delegate->applicationWillResignActive(*this);
    postNotification(OsApplicationWillResignActiveNotification);
    m_state = OsApplicationState::Inactive;
}

void OsApplication::enterBackground()
{
    OS_ASSERT_MAIN_THREAD();
    auto keepAlive = sharedAs<OsApplication>();
    if (m_state == OsApplicationState::Background)
        return;
    resignActive();
    for (auto& scene : std::vector<std::shared_ptr<OsScene>>(m_scenes))
        sceneEnterBackground(scene);
    m_state = OsApplicationState::Background;
    {
        std::lock_guard lock(m_tasksLock);
        m_backgroundSince = OsClock::now();
    }
    if (auto delegate = this->delegate())
        delegate->applicationDidEnterBackground(*this);
    postNotification(OsApplicationDidEnterBackgroundNotification);
    if (auto saved = saveSessions(); !saved)
        OsApplicationDetail::log().error("Could not store the scene sessions: {}", saved.error().description());
    prepareForDefaultImageSnapshotForScreen(OsScreen::mainScreen());
    scheduleBackgroundExpiration();
}

void OsApplication::enterForeground()
{
    OS_ASSERT_MAIN_THREAD();
    auto keepAlive = sharedAs<OsApplication>();
    if (m_state != OsApplicationState::Background || m_terminated)
        return;
    cancelBackgroundExpiration();
    {
        std::lock_guard lock(m_tasksLock);
        m_backgroundSince.reset();
    }
    if (auto delegate = this->delegate())
        delegate->applicationWillEnterForeground(*this);
    postNotification(OsApplicationWillEnterForegroundNotification);
    m_state = OsApplicationState::Inactive;
    for (auto& scene : std::vector<std::shared_ptr<OsScene>>(m_scenes))
        sceneEnterForeground(scene);
    becomeActive();
}

void OsApplication::terminate()
{
    OS_ASSERT_MAIN_THREAD();
    auto keepAlive = sharedAs<OsApplication>();
    if (m_terminated)
        return;
    m_terminated = true;
    if (auto delegate = this->delegate())
        delegate->applicationWillTerminate(*this);
    postNotification(OsApplicationWillTerminateNotification);
    if (auto saved = saveSessions(); !saved)
        OsApplicationDetail::log().error("Could not store the scene sessions: {}", saved.error().description());
}

// MARK: Scene requests

void OsApplication::requestSceneSessionActivation(std::shared_ptr<OsSceneSession> const& session,
    std::shared_ptr<OsUserActivity> const& activity, OsSceneActivationRequestOptions const&,
    std::function<void(OsError const&)> errorHandler)
{
    std::weak_ptr<OsApplication> weakSelf = sharedAs<OsApplication>();
    OsDispatchQueue::main()->async([weakSelf, session, activity, errorHandler = std::move(errorHandler)] {
        auto self = weakSelf.lock();
        auto fail = [&](OsSceneError code, std::string const& message) {
            OsApplicationDetail::log().error("Scene activation refused: {}", OsPublic(message));
            if (errorHandler)
                errorHandler(OsError(OsSceneErrorDomain, int64_t(code), message));
        };
        if (!self || self->m_terminated)
            return fail(OsSceneError::RequestDenied, "the application is terminating");
        if (session && std::find(self->m_sessions.begin(), self->m_sessions.end(), session) == self->m_sessions.end())
            return fail(OsSceneError::RequestDenied, "the session is not one of the application's open sessions");
        if (session) {
            if (auto scene = session->scene()) {
                // Already connected: bring it forward and hand it the activity.
                if (auto windowScene = std::dynamic_pointer_cast<OsWindowScene>(scene)) {
                    auto windows = windowScene->windows();
                    auto key = windowScene->keyWindow();
                    if (!key && !windows.empty())
                        key = windows.front();
                    if (key)
                        key->makeKeyAndVisible();
                }
                if (activity) {
                    if (auto delegate = scene->delegate()) {
                        delegate->sceneWillContinueUserActivityWithType(scene, activity->activityType());
                        delegate->sceneContinueUserActivity(scene, activity);
                    }
                }
                return;
            }
        }
        if (!self->supportsMultipleScenes() && !self->m_scenes.empty())
            return fail(OsSceneError::MultipleScenesNotSupported, "the application does not support multiple scenes");
        OsSceneConnectionOptions options;
        if (activity)
            options.userActivities.push_back(activity);
        self->connectScene(session, options);
    });
}

void OsApplication::requestSceneSessionDestruction(std::shared_ptr<OsSceneSession> const& session,
    OsSceneDestructionRequestOptions const&, std::function<void(OsError const&)> errorHandler)
{
    std::weak_ptr<OsApplication> weakSelf = sharedAs<OsApplication>();
    OsDispatchQueue::main()->async([weakSelf, session, errorHandler = std::move(errorHandler)] {
        auto self = weakSelf.lock();
        auto fail = [&](OsSceneError code, std::string const& message) {
            OsApplicationDetail::log().error("Scene destruction refused: {}", OsPublic(message));
            if (errorHandler)
                errorHandler(OsError(OsSceneErrorDomain, int64_t(code), message));
        };
        if (!self || !session
            || std::find(self->m_sessions.begin(), self->m_sessions.end(), session) == self->m_sessions.end())
            return fail(OsSceneError::RequestDenied, "the session is not one of the application's open sessions");
        if (!self->supportsMultipleScenes())
            return fail(OsSceneError::MultipleScenesNotSupported, "the application does not support multiple scenes");
        if (auto scene = session->scene())
            self->disconnectScene(scene);
        std::erase(self->m_sessions, session);
        if (auto saved = self->saveSessions(); !saved)
            OsApplicationDetail::log().error("Could not store the scene sessions: {}", saved.error().description());
        if (auto delegate = self->delegate())
            delegate->applicationDidDiscardSceneSessions(*self, { session });
    });
}

// MARK: URLs

bool OsApplication::canOpenURL(OsURL const& url) const
{
    return url.isValid() && OsApplicationManifest::main().ownsScheme(url.scheme());
}

std::shared_ptr<OsScene> OsApplication::preferredSceneForDelivery() const
{
    for (auto& scene : m_scenes) {
        auto windowScene = std::dynamic_pointer_cast<OsWindowScene>(scene);
        if (windowScene && windowScene->isKeyWindowScene() && scene->delegate())
            return scene;
    }
    for (auto& scene : m_scenes) {
        if (scene->delegate())
            return scene;
    }
    return nullptr;
}

bool OsApplication::deliverURLContexts(std::vector<OsOpenURLContext> const& contexts, std::shared_ptr<OsScene> target)
{
    OS_ASSERT_MAIN_THREAD();
    if (contexts.empty())
        return false;
    auto keepAlive = sharedAs<OsApplication>();
    if (!target || !target->delegate())
        target = preferredSceneForDelivery();
    if (target) {
        target->delegate()->sceneOpenURLContexts(target, contexts);
        return true;
    }
    auto delegate = this->delegate();
    if (!delegate) {
        OsApplicationDetail::log().error("No scene or application delegate takes opened URLs");
        return false;
    }
    bool taken = false;
    for (auto const& context : contexts) {
        OsDictionary options;
        if (context.options.sourceApplication)
            options.set(OsApplicationOpenURLOptionsSourceApplicationKey, *context.options.sourceApplication);
        if (!context.options.annotation.isNull())
            options.set(OsApplicationOpenURLOptionsAnnotationKey, context.options.annotation);
        options.set(OsApplicationOpenURLOptionsOpenInPlaceKey, context.options.openInPlace);
        taken = delegate->applicationOpenURLOptions(*this, context.url, options).value_or(false) || taken;
    }
    return taken;
}

void OsApplication::openURL(OsURL const& url, OsDictionary, std::function<void(bool)> completion)
{
    std::weak_ptr<OsApplication> weakSelf = sharedAs<OsApplication>();
    if (!canOpenURL(url)) {
        OsApplicationDetail::log().notice("No application on this device opens {} URLs", OsPublic(url.scheme()));
        if (completion)
            OsDispatchQueue::main()->async([completion = std::move(completion)] { completion(false); });
        return;
    }
    OsDispatchQueue::main()->async([weakSelf, url, completion = std::move(completion)] {
        bool delivered = false;
        if (auto self = weakSelf.lock()) {
            OsOpenURLContext context { url, {} };
            auto identifier = OsApplicationManifest::main().bundleIdentifier;
            if (!identifier.empty())
                context.options.sourceApplication = identifier;
            delivered = self->deliverURLContexts({ context });
        }
        if (completion)
            completion(delivered);
    });
}

// MARK: Background tasks

OsBackgroundTaskIdentifier OsApplication::beginBackgroundTask(std::string name, std::function<void()> expirationHandler)
{
    std::lock_guard lock(m_tasksLock);
    OsBackgroundTaskIdentifier identifier = m_nextTask++;
    m_tasks.emplace(identifier, BackgroundTask { std::move(name), std::move(expirationHandler), false });
    return identifier;
}

void OsApplication::endBackgroundTask(OsBackgroundTaskIdentifier identifier)
{
    bool cancel = false;
    {
        std::lock_guard lock(m_tasksLock);
        if (m_tasks.erase(identifier) == 0) {
            OsApplicationDetail::log().error("Can't end background task {}: no such task, or it already ended",
                identifier);
            return;
        }
        cancel = m_tasks.empty();
    }
    if (cancel) {
        // The expiration timer belongs to the main thread.
        std::weak_ptr<OsApplication> weakSelf = sharedAs<OsApplication>();
        auto cancelTimer = [weakSelf] {
            if (auto self = weakSelf.lock()) {
                bool empty;
                {
                    std::lock_guard lock(self->m_tasksLock);
                    empty = self->m_tasks.empty();
                }
                if (empty)
                    self->cancelBackgroundExpiration();
            }
        };
        OsDispatchQueue::performOnMain(std::move(cancelTimer));
    }
}

int64_t OsApplication::backgroundTaskCount() const
{
    std::lock_guard lock(m_tasksLock);
    return int64_t(m_tasks.size());
}

double OsApplication::backgroundTimeRemaining() const
{
    std::lock_guard lock(m_tasksLock);
    if (!m_backgroundSince)
        return std::numeric_limits<double>::max();
    double elapsed = OsToSeconds(OsClock::now() - *m_backgroundSince);
    return std::max(0.0, backgroundTimeAllowance - elapsed);
}

void OsApplication::scheduleBackgroundExpiration()
{
    if (m_expiration || backgroundTaskCount() == 0)
        return;
    std::weak_ptr<OsApplication> weakSelf = sharedAs<OsApplication>();
    m_expiration = OsRunLoop::main().performAfterDelay(OsSeconds(backgroundTimeRemaining()), [weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->m_expiration.reset();
            self->expireBackgroundTasks();
        }
    });
}

void OsApplication::cancelBackgroundExpiration()
{
    if (m_expiration) {
        m_expiration->cancel();
        m_expiration.reset();
    }
}

void OsApplication::expireBackgroundTasks()
{
    std::vector<std::pair<std::string, std::function<void()>>> handlers;
    {
        std::lock_guard lock(m_tasksLock);
        for (auto& [identifier, task] : m_tasks) {
            if (task.expired)
                continue;
            task.expired = true;
            handlers.emplace_back(task.name, task.expirationHandler);
        }
    }
    for (auto& [name, handler] : handlers) {
        OsApplicationDetail::log().notice("Background task \"{}\" expired", OsPublic(name));
        if (handler)
            handler();
    }
}

// MARK: Stored sessions

void OsApplication::loadStoredSessions()
{
    auto loaded = OsSceneSessionStore::load();
    if (!loaded) {
        OsApplicationDetail::log().error("The stored scene sessions cannot be read ({}); starting without them",
            loaded.error().description());
        m_sessionStoreDamaged = true;
        m_sessions.clear();
        return;
    }
    m_sessions = std::move(*loaded);
}

OsStatus OsApplication::saveSessions()
{
    if (m_sessionStoreDamaged) {
        TRY(OsSceneSessionStore::moveDamagedStoreAside());
        m_sessionStoreDamaged = false;
    }
    // Connected sessions first, the key window's first of all, so that the
    // next launch restores the window that was in front.
    std::vector<std::shared_ptr<OsSceneSession>> ordered;
    auto keyWindow = OsWindow::keyWindow();
    auto keyScene = keyWindow ? keyWindow->windowScene() : nullptr;
    if (keyScene && keyScene->session())
        ordered.push_back(keyScene->session());
    for (auto& session : m_sessions) {
        if (session->scene() && std::find(ordered.begin(), ordered.end(), session) == ordered.end())
            ordered.push_back(session);
    }
    for (auto& session : m_sessions) {
        if (std::find(ordered.begin(), ordered.end(), session) == ordered.end())
            ordered.push_back(session);
    }
    std::erase_if(ordered, [&](auto const& session) {
        return std::find(m_sessions.begin(), m_sessions.end(), session) == m_sessions.end();
    });
    return OsSceneSessionStore::save(ordered);
}

std::shared_ptr<OsSceneSession> OsApplication::sessionToRestore() const
{
    for (auto& session : m_sessions) {
        if (session->role() == OsWindowSceneSessionRoleApplication && !session->scene())
            return session;
    }
    return nullptr;
}

bool OsApplication::sendActionToTarget(std::string const& action, std::shared_ptr<OsResponder> const& target, std::shared_ptr<OsObject> const& sender)
{
    if (target) {
        auto handler = target->handlerForAction(action);
        if (!handler)
            return false;
        handler(sender);
        return true;
    }
    auto window = OsWindow::keyWindow();
    if (!window)
        return tryToPerformAction(action, sender);
    return window->sendActionToChain(action, sender);
}
