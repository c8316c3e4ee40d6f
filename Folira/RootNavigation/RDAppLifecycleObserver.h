#pragma once

#include "OsNotificationObserver.h"
#include "OsObject.h"

#include <functional>
#include <memory>
#include <vector>

class OsApplication;
class RDAppLaunchCoordinating;

// Hands the platform's application-state notifications to the application
// delegate, each queued on LibraryDidInitialize so that nothing of
// foreground, background or termination handling runs before the library exists.
class RDAppLifecycleObserver : public OsObject {
public:
    using Callback = std::function<void()>;
    static std::shared_ptr<RDAppLifecycleObserver> create(std::shared_ptr<RDAppLaunchCoordinating> coordinator);
    ~RDAppLifecycleObserver() override;

    void setOnWillEnterForeground(Callback c) { m_onWillEnterForeground = std::move(c); }
    void setOnDidEnterBackground(Callback c) { m_onDidEnterBackground = std::move(c); }
    void setOnWillResignActive(Callback c) { m_onWillResignActive = std::move(c); }
    void setOnDidBecomeActive(Callback c) { m_onDidBecomeActive = std::move(c); }
    void setOnWillResignFrontmost(Callback c) { m_onWillResignFrontmost = std::move(c); }
    void setOnDidBecomeFrontmost(Callback c) { m_onDidBecomeFrontmost = std::move(c); }

private:
    RDAppLifecycleObserver() = default;
    void deliver(Callback RDAppLifecycleObserver::*which);

    std::weak_ptr<RDAppLaunchCoordinating> m_coordinator;
    std::vector<OsNotificationObserverRef> m_observers;
    Callback m_onWillEnterForeground, m_onDidEnterBackground, m_onWillResignActive, m_onDidBecomeActive,
        m_onWillResignFrontmost, m_onDidBecomeFrontmost;
};
