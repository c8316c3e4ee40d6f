#include "RDLaunchLibraryReloadDecision.h"

#include "RDAppLaunchCoordinator.h"

#include "OsDispatch.h"
#include "OsLog.h"

#include <chrono>

std::shared_ptr<RDLaunchLibraryReloadDecision> RDLaunchLibraryReloadDecision::create(std::shared_ptr<RDAppLaunchCoordinator> coordinator,
    std::function<void()> reload, std::function<std::string()> describeState)
{
    auto decision = std::shared_ptr<RDLaunchLibraryReloadDecision>(new RDLaunchLibraryReloadDecision);
    decision->m_coordinator = coordinator;
    decision->m_reload = std::move(reload);
    decision->m_describeState = std::move(describeState);
    return decision;
}

bool RDLaunchLibraryReloadDecision::hasStarted() const
{
    std::lock_guard lock(m_lock);
    return m_started;
}

void RDLaunchLibraryReloadDecision::markStarted()
{
    std::lock_guard lock(m_lock);
    m_started = true;
}

// The one-shot block: the first caller takes it.
void RDLaunchLibraryReloadDecision::runReload()
{
    std::function<void()> reload;
    {
        std::lock_guard lock(m_lock);
        reload = std::move(m_reload);
        m_reload = nullptr;
    }
    if (reload)
        reload();
}

void RDLaunchLibraryReloadDecision::startWhenNeeded(bool applicationIsInBackground)
{
    auto coordinator = m_coordinator.lock();
    if (!coordinator)
        return;
    auto self = sharedAs<RDLaunchLibraryReloadDecision>();
    auto grace = std::chrono::duration_cast<OsDuration>(std::chrono::duration<double>(extendedLaunchGrace));
    coordinator->appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMaskFor(RDAppLaunchConditionExtendedLaunchComplete),
        [self, grace](bool) {
            self->markStarted();
            OsDispatchQueue::main()->after(grace, [self] { self->runReload(); });
        });
    coordinator->appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMaskFor(RDAppLaunchConditionInitialDashelSceneDidConnect),
        [self](bool) {
            self->markStarted();
            self->runReload();
        });
    if (applicationIsInBackground) {
        markStarted();
        runReload();
    }
    if (hasStarted())
        return;
    auto fallback = std::chrono::duration_cast<OsDuration>(std::chrono::duration<double>(fallbackDelay));
    OsDispatchQueue::main()->after(fallback, [self] {
        if (self->hasStarted())
            return;
        static OsLog const log("com.kestrane.Folira", "RDAppDelegate");
        log.fault("Extended launch isn't complete after {}s. Starting library reload anyways. {}", int64_t(fallbackDelay),
            OsPublic(self->m_describeState ? self->m_describeState() : std::string()));
        self->markStarted();
        self->runReload();
    });
}
