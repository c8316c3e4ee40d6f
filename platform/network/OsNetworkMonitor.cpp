#include "OsNetworkMonitor.h"

#include "OsDispatch.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"

#include <gio/gio.h>

#include <mutex>
#include <utility>

namespace OsNetworkMonitorImpl {

struct State {
    std::mutex mutex;
    std::optional<OsNetworkState> override;
    std::optional<OsNetworkState> lastPosted;
    int monitors { 0 };
    gulong changedHandler { 0 };
    gulong connectivityHandler { 0 };
};

// Never destroyed: readers on worker threads may outlive static teardown.
State& state()
{
    static State* instance = new State;
    return *instance;
}

OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira.platform", "Network");
    return log;
}

OsNetworkState systemState()
{
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    if (!monitor || !g_network_monitor_get_network_available(monitor))
        return {};
    switch (g_network_monitor_get_connectivity(monitor)) {
    case G_NETWORK_CONNECTIVITY_LOCAL: return { OsNetworkConnectivity::Local };
    case G_NETWORK_CONNECTIVITY_LIMITED: return { OsNetworkConnectivity::Limited };
    case G_NETWORK_CONNECTIVITY_PORTAL: return { OsNetworkConnectivity::Portal };
    case G_NETWORK_CONNECTIVITY_FULL: return { OsNetworkConnectivity::Full };
    }
    return {};
}

// GLib takes locks of its own (type registration, the monitor's): it is
// never called while our mutex is held, so that the two lock orders cannot
// cross.
OsNetworkState stateNow(State& s)
{
    std::optional<OsNetworkState> override;
    {
        std::lock_guard lock(s.mutex);
        override = s.override;
    }
    return override ? *override : systemState();
}

// Main thread: posts the state when it differs from the last one posted.
void postIfChanged()
{
    auto& s = state();
    auto now = stateNow(s);
    {
        std::lock_guard lock(s.mutex);
        if (s.monitors == 0 || s.lastPosted == now)
            return;
        s.lastPosted = now;
    }
    log().info("Network state changed: connectivity {}", int64_t(now.connectivity));
    OsNotificationCenter::defaultCenter()->postNotificationName(OsNetworkStateDidChangeNotification, nullptr,
        OsDictionary { { "connectivity", int64_t(now.connectivity) } });
}

void systemChanged()
{
    OsDispatchQueue::main()->async([] { postIfChanged(); });
}

}

OsNetworkState OsNetworkMonitor::currentState()
{
    return OsNetworkMonitorImpl::stateNow(OsNetworkMonitorImpl::state());
}

void OsNetworkMonitor::startMonitoring()
{
    using namespace OsNetworkMonitorImpl;
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.monitors++ > 0)
            return;
    }
    auto now = stateNow(s);
    {
        std::lock_guard lock(s.mutex);
        if (s.monitors > 0 && !s.lastPosted)
            s.lastPosted = now;
    }
    // The system monitor emits its signals in the main context it was first
    // used from: connect from the main thread.
    // The handler identifiers are only touched on the main thread.
    OsDispatchQueue::performOnMain([] {
        auto& s = state();
        {
            std::lock_guard lock(s.mutex);
            if (s.monitors == 0 || s.changedHandler)
                return;
        }
        GNetworkMonitor* monitor = g_network_monitor_get_default();
        if (!monitor)
            return;
        auto changed = g_signal_connect(monitor, "network-changed", G_CALLBACK(+[](GNetworkMonitor*, gboolean, gpointer) {
            systemChanged();
        }), nullptr);
        auto connectivity = g_signal_connect(monitor, "notify::connectivity", G_CALLBACK(+[](GNetworkMonitor*, GParamSpec*, gpointer) {
            systemChanged();
        }), nullptr);
        std::lock_guard lock(s.mutex);
        s.changedHandler = changed;
        s.connectivityHandler = connectivity;
    });
}

void OsNetworkMonitor::stopMonitoring()
{
    using namespace OsNetworkMonitorImpl;
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.monitors == 0 || --s.monitors > 0)
            return;
        s.lastPosted.reset();
    }
    OsDispatchQueue::performOnMain([] {
        auto& s = state();
        gulong changed = 0;
        gulong connectivity = 0;
        {
            std::lock_guard lock(s.mutex);
            if (s.monitors > 0)
                return;
            changed = std::exchange(s.changedHandler, 0);
            connectivity = std::exchange(s.connectivityHandler, 0);
        }
        GNetworkMonitor* monitor = g_network_monitor_get_default();
        if (!monitor)
            return;
        if (changed)
            g_signal_handler_disconnect(monitor, changed);
        if (connectivity)
            g_signal_handler_disconnect(monitor, connectivity);
    });
}

bool OsNetworkMonitor::isMonitoring()
{
    auto& s = OsNetworkMonitorImpl::state();
    std::lock_guard lock(s.mutex);
    return s.monitors > 0;
}

void OsNetworkMonitor::setStateForTesting(std::optional<OsNetworkState> override)
{
    {
        auto& s = OsNetworkMonitorImpl::state();
        std::lock_guard lock(s.mutex);
        s.override = override;
    }
    OsDispatchQueue::performOnMain([] { OsNetworkMonitorImpl::postIfChanged(); });
}
