#include "HXSyncStatusMonitor.h"

#include "OsNotificationCenter.h"

void HXSyncStatusMonitor::takeInitialStatus()
{
    bool now = readStatus();
    std::lock_guard lock(m_lock);
    m_enabled = now;
}

bool HXSyncStatusMonitor::statusEnabled() const
{
    std::lock_guard lock(m_lock);
    return m_enabled;
}

void HXSyncStatusMonitor::registerCoordinatingObserver(std::weak_ptr<OsObject> observer)
{
    std::lock_guard lock(m_lock);
    m_observers.push_back(std::move(observer));
}

std::vector<std::shared_ptr<OsObject>> HXSyncStatusMonitor::coordinatingObservers() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::shared_ptr<OsObject>> observers;
    for (auto const& weak : m_observers)
        if (auto observer = weak.lock())
            observers.push_back(observer);
    return observers;
}

bool HXSyncStatusMonitor::restartObserving()
{
    bool now = readStatus();
    bool changed = false;
    {
        std::lock_guard lock(m_lock);
        ++m_restarts;
        changed = now != m_enabled;
        m_enabled = now;
    }
    if (changed)
        OsNotificationCenter::defaultCenter()->postNotificationName(m_changeNotification, shared_from_this());
    return changed;
}

int64_t HXSyncStatusMonitor::restartCount() const
{
    std::lock_guard lock(m_lock);
    return m_restarts;
}
