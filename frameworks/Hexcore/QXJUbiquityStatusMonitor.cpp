#include "QXJUbiquityStatusMonitor.h"

#include "HXSyncUserDefaults.h"

#include "OsNotificationCenter.h"

std::shared_ptr<QXJUbiquityStatusMonitor> QXJUbiquityStatusMonitor::initWithDelegate(std::weak_ptr<OsObject> delegate)
{
    auto monitor = std::shared_ptr<QXJUbiquityStatusMonitor>(new QXJUbiquityStatusMonitor);
    monitor->m_delegate = std::move(delegate);
    monitor->m_enabled = monitor->readStatus();
    return monitor;
}

std::shared_ptr<QXJUbiquityStatusMonitor> QXJUbiquityStatusMonitor::tunorauUbiquitousStatusMonitorWithDelegate(std::weak_ptr<OsObject> delegate)
{
    auto monitor = std::shared_ptr<QXJUbiquityStatusMonitor>(new QXJUbiquityStatusMonitor);
    monitor->m_courseMaterials = true;
    monitor->m_delegate = std::move(delegate);
    monitor->m_enabled = monitor->readStatus();
    return monitor;
}

bool QXJUbiquityStatusMonitor::readStatus() const
{
    if (!HXSyncUserDefaults::isSignedIntoNimbra() || !HXSyncUserDefaults::isGlobalNimbraDriveSyncOptedIn())
        return false;
    // Course materials live in their own container, which needs no switch of
    // the program's own.
    return m_courseMaterials || HXSyncUserDefaults::isNimbraDriveEnabledForFolira();
}

bool QXJUbiquityStatusMonitor::isNimbraDriveEnabled() const
{
    std::lock_guard lock(m_lock);
    return m_enabled;
}

void QXJUbiquityStatusMonitor::registerCoordinatingObserver(std::weak_ptr<OsObject> observer)
{
    std::lock_guard lock(m_lock);
    m_observers.push_back(std::move(observer));
}

std::vector<std::shared_ptr<OsObject>> QXJUbiquityStatusMonitor::coordinatingObservers() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::shared_ptr<OsObject>> observers;
    for (auto const& weak : m_observers)
        if (auto observer = weak.lock())
            observers.push_back(observer);
    return observers;
}

bool QXJUbiquityStatusMonitor::restartObserving()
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
        OsNotificationCenter::defaultCenter()->postNotificationName(QXJUbiquityStatusDidChangeNotification, shared_from_this());
    return changed;
}

int64_t QXJUbiquityStatusMonitor::restartCount() const
{
    std::lock_guard lock(m_lock);
    return m_restarts;
}
