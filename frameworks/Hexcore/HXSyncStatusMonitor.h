#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A cloud status read from the sync switches when the monitor is made and
// again at every restartObserving; a change is posted (object: the monitor)
// under the monitor's own notification name. Coordinating observers are held
// weakly.
class HXSyncStatusMonitor : public OsObject {
public:
    void registerCoordinatingObserver(std::weak_ptr<OsObject> observer);
    std::vector<std::shared_ptr<OsObject>> coordinatingObservers() const;
    // Reads the status again; answers whether it changed.
    bool restartObserving();
    int64_t restartCount() const;

protected:
    explicit HXSyncStatusMonitor(std::string changeNotification) : m_changeNotification(std::move(changeNotification)) { }
    virtual bool readStatus() const = 0;
    // Called once the monitor is fully made (the status reader is virtual).
    void takeInitialStatus();
    bool statusEnabled() const;

private:
    std::string m_changeNotification;
    mutable std::mutex m_lock;
    bool m_enabled { false };
    int64_t m_restarts { 0 };
    std::vector<std::weak_ptr<OsObject>> m_observers;
};
