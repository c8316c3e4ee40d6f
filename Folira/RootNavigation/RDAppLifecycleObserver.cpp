#include "RDAppLifecycleObserver.h"

#include "RDAppLaunchCoordinating.h"

#include "OsApplication.h"
#include "OsNotificationCenter.h"

std::shared_ptr<RDAppLifecycleObserver> RDAppLifecycleObserver::create(std::shared_ptr<RDAppLaunchCoordinating> coordinator)
{
    auto observer = std::shared_ptr<RDAppLifecycleObserver>(new RDAppLifecycleObserver);
    observer->m_coordinator = coordinator;
    auto center = OsNotificationCenter::defaultCenter();
    auto weak = observer->weakAs<RDAppLifecycleObserver>();
    auto observe = [&](char const* name, Callback RDAppLifecycleObserver::*which, Callback RDAppLifecycleObserver::*alsoWhich) {
        observer->m_observers.push_back(center->addObserverForName(std::string(name), nullptr, nullptr, [weak, which, alsoWhich](OsNotification const&) {
            if (auto self = weak.lock()) {
                self->deliver(which);
                if (alsoWhich)
                    self->deliver(alsoWhich);
            }
        }));
    };
    // This platform has one application on screen: becoming active is also
    // becoming frontmost.
    observe(OsApplicationWillEnterForegroundNotification, &RDAppLifecycleObserver::m_onWillEnterForeground, nullptr);
    observe(OsApplicationDidEnterBackgroundNotification, &RDAppLifecycleObserver::m_onDidEnterBackground, nullptr);
    observe(OsApplicationWillResignActiveNotification, &RDAppLifecycleObserver::m_onWillResignActive,
        &RDAppLifecycleObserver::m_onWillResignFrontmost);
    observe(OsApplicationDidBecomeActiveNotification, &RDAppLifecycleObserver::m_onDidBecomeActive,
        &RDAppLifecycleObserver::m_onDidBecomeFrontmost);
    return observer;
}

RDAppLifecycleObserver::~RDAppLifecycleObserver()
{
    auto center = OsNotificationCenter::defaultCenter();
    for (auto const& observer : m_observers)
        center->removeObserver(observer);
}

void RDAppLifecycleObserver::deliver(Callback RDAppLifecycleObserver::*which)
{
    auto coordinator = m_coordinator.lock();
    if (!coordinator)
        return;
    coordinator->appLaunchCoordinatorOnConditionMask(1, [weak = weakAs<RDAppLifecycleObserver>(), which](bool) {
        if (auto self = weak.lock(); self && (*self).*which)
            ((*self).*which)();
    });
}
