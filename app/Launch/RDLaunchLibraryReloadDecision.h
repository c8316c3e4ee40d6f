#pragma once

#include "OsObject.h"

#include <functional>
#include <memory>
#include <mutex>

class RDAppLaunchCoordinator;

// When the launch reloads the library: one second after the extended launch
// completes, at once when an in-car display connects or the application
// launches into the background, and at the latest after five seconds (with
// a fault logged). Whatever fires first starts the one reload; later
// triggers find it spent. Main thread.
class RDLaunchLibraryReloadDecision : public OsObject {
public:
    // describeState gives the fault log its context (what is shown, the
    // launch coordinator's state).
    static std::shared_ptr<RDLaunchLibraryReloadDecision> create(std::shared_ptr<RDAppLaunchCoordinator> coordinator,
        std::function<void()> reload, std::function<std::string()> describeState = {});

    void startWhenNeeded(bool applicationIsInBackground);
    bool hasStarted() const;

    static constexpr double extendedLaunchGrace = 1.0;
    static constexpr double fallbackDelay = 5.0;

private:
    RDLaunchLibraryReloadDecision() = default;
    void markStarted();
    void runReload();

    std::weak_ptr<RDAppLaunchCoordinator> m_coordinator;
    std::function<void()> m_reload;
    std::function<std::string()> m_describeState;
    mutable std::mutex m_lock;
    bool m_started { false };
};
