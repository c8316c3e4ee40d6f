#pragma once

#include "OsDispatch.h"
#include "OsNotificationObserver.h"
#include "OsObject.h"

#include <functional>
#include <memory>
#include <mutex>

// A network path monitor: follows the platform's network state on its own
// queue while started.
class GZNetworkMonitoring {
public:
    virtual ~GZNetworkMonitoring() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // The path reaches the Internet without further set-up.
    virtual bool isSatisfied() const = 0;
};

class GZNetworkMonitor : public OsObject, public GZNetworkMonitoring {
public:
    static std::shared_ptr<GZNetworkMonitor> initWithQueue(OsDispatchQueueRef queue);
    ~GZNetworkMonitor() override;

    void start() override;
    void stop() override;
    bool isStarted() const;
    bool isSatisfied() const override;
    // Called on the monitor's queue with the new answer of isSatisfied.
    void setPathUpdateHandler(std::function<void(bool satisfied)>);
    OsDispatchQueueRef queue() const { return m_queue; }

    std::string className() const override { return "GZNetworkMonitor"; }

private:
    GZNetworkMonitor() = default;
    void update();

    OsDispatchQueueRef m_queue;
    mutable std::mutex m_lock;
    OsNotificationObserverRef m_observer;
    bool m_satisfied { false };
    std::function<void(bool)> m_pathUpdateHandler;
};
