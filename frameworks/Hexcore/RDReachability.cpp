#include "RDReachability.h"

#include "OsNetworkMonitor.h"
#include "OsNotificationCenter.h"

std::shared_ptr<RDReachability> RDReachability::reachabilityForInternetConnection()
{
    return std::shared_ptr<RDReachability>(new RDReachability);
}

std::shared_ptr<RDReachability> RDReachability::sharedReachabilityForInternetConnection()
{
    // Kept for the life of the process (never torn down at exit).
    static auto* shared = new std::shared_ptr<RDReachability>(reachabilityForInternetConnection());
    return *shared;
}

bool RDReachability::isOffline()
{
    return sharedReachabilityForInternetConnection()->currentReachabilityStatus() == RDNotReachable;
}

RDReachability::~RDReachability()
{
    stopNotifier();
}

RDNetworkStatus RDReachability::currentReachabilityStatus() const
{
    // The platform does not tell Wi-Fi from a cellular link: any link that
    // reaches the Internet counts as the local network's.
    return OsNetworkMonitor::currentState().isReachable() ? RDReachableViaWiFi : RDNotReachable;
}

bool RDReachability::connectionRequired() const
{
    return OsNetworkMonitor::currentState().connectionRequired();
}

bool RDReachability::startNotifier()
{
    std::lock_guard lock(m_lock);
    if (m_observer)
        return true;
    OsNetworkMonitor::startMonitoring();
    m_observer = OsNotificationCenter::defaultCenter()->addObserverForName(std::string(OsNetworkStateDidChangeNotification), nullptr,
        nullptr, [weak = weakAs<RDReachability>()](OsNotification const&) {
            if (auto self = weak.lock())
                OsNotificationCenter::defaultCenter()->postNotificationName(kNetworkReachabilityChangedNotification, self);
        });
    return true;
}

void RDReachability::stopNotifier()
{
    OsNotificationObserverRef observer;
    {
        std::lock_guard lock(m_lock);
        observer = std::exchange(m_observer, nullptr);
    }
    if (!observer)
        return;
    OsNotificationCenter::defaultCenter()->removeObserver(observer);
    OsNetworkMonitor::stopMonitoring();
}
