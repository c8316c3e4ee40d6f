#pragma once

#include <cstdint>
#include <optional>

// How far the device's network reaches, as the system's network monitor
// reports it.
enum class OsNetworkConnectivity : int64_t {
    None = 0,    // no network at all
    Local = 1,   // a network without a route beyond it
    Limited = 2, // a route, but the Internet is not reachable through it
    Portal = 3,  // behind a portal that wants a sign-in first
    Full = 4,    // the Internet is reachable
};

struct OsNetworkState {
    OsNetworkConnectivity connectivity { OsNetworkConnectivity::None };
    // Whether the Internet can be reached at all (a portal counts: a
    // connection exists, it only needs setting up).
    bool isReachable() const { return connectivity == OsNetworkConnectivity::Full || connectivity == OsNetworkConnectivity::Portal; }
    // Reachable only once a connection has been set up (signed in).
    bool connectionRequired() const { return connectivity == OsNetworkConnectivity::Portal; }
    bool operator==(OsNetworkState const&) const = default;
};

// Posted on the default notification centre, on the main queue, when the
// network state changes while monitoring; no object, user info
// {"connectivity": integer}.
inline constexpr char const* OsNetworkStateDidChangeNotification = "OsNetworkStateDidChangeNotification";

// The platform's network reachability: the system's network monitor, read
// on demand from any thread and watched for changes from the main loop.
class OsNetworkMonitor {
public:
    static OsNetworkState currentState();
    // Starts watching (idempotent; counted, so every start needs a stop).
    // Changes are posted as OsNetworkStateDidChangeNotification.
    static void startMonitoring();
    static void stopMonitoring();
    static bool isMonitoring();

    // Tests replace the system's answer; a change is posted as a real one
    // would be (when monitoring). nullopt gives the system back.
    static void setStateForTesting(std::optional<OsNetworkState>);
};
