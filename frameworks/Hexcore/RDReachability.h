#pragma once

#include "OsNotificationObserver.h"
#include "OsObject.h"

#include <cstdint>
#include <memory>
#include <mutex>

// Reachability of the Internet, from the platform's network state.
enum RDNetworkStatus : int64_t { RDNotReachable = 0, RDReachableViaWiFi = 1, RDReachableViaWWAN = 2 };

// Posted on the default notification centre, on the main queue, with the
// reachability object whose notifier is running, when the state changes.
inline constexpr char const* kNetworkReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

class RDReachability : public OsObject {
public:
    static std::shared_ptr<RDReachability> reachabilityForInternetConnection();
    // One for the process, created on first use.
    static std::shared_ptr<RDReachability> sharedReachabilityForInternetConnection();
    // The shared reachability reports no connection.
    static bool isOffline();
    ~RDReachability() override;

    RDNetworkStatus currentReachabilityStatus() const;
    // Reachable only once a connection is set up (a portal's sign-in).
    bool connectionRequired() const;
    // Starts or stops posting kNetworkReachabilityChangedNotification.
    // Starting twice is starting once.
    bool startNotifier();
    void stopNotifier();

    std::string className() const override { return "RDReachability"; }

private:
    RDReachability() = default;
    mutable std::mutex m_lock;
    OsNotificationObserverRef m_observer;
};
