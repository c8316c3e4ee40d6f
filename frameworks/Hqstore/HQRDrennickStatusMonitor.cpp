#include "HQRDrennickStatusMonitor.h"

#include "HXSyncUserDefaults.h"

#include "OsNotificationCenter.h"

std::shared_ptr<HQRDrennickStatusMonitor> HQRDrennickStatusMonitor::sharedMonitor()
{
    static auto* shared = new std::shared_ptr<HQRDrennickStatusMonitor>([] {
        auto monitor = std::shared_ptr<HQRDrennickStatusMonitor>(new HQRDrennickStatusMonitor);
        monitor->m_enabled = readStatus();
        return monitor;
    }());
    return *shared;
}

bool HQRDrennickStatusMonitor::readStatus()
{
    return HXSyncUserDefaults::isSignedIntoNimbra() && HXSyncUserDefaults::isNimbraBaseSyncOptedIn();
}

bool HQRDrennickStatusMonitor::isNimbraBaseEnabled() const
{
    std::lock_guard lock(m_lock);
    return m_enabled;
}

void HQRDrennickStatusMonitor::registerCoordinatingObserver(std::weak_ptr<OsObject> observer)
{
    std::lock_guard lock(m_lock);
    m_observers.push_back(std::move(observer));
}

std::vector<std::shared_ptr<OsObject>> HQRDrennickStatusMonitor::coordinatingObservers() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::shared_ptr<OsObject>> observers;
    for (auto const& weak : m_observers)
        if (auto observer = weak.lock())
            observers.push_back(observer);
    return observers;
}

bool HQRDrennickStatusMonitor::restartObserving()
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
        OsNotificationCenter::defaultCenter()->postNotificationName(HQRDrennickStatusDidChangeNotification, shared_from_this());
    return changed;
}

int64_t HQRDrennickStatusMonitor::restartCount() const
{
    std::lock_guard lock(m_lock);
    return m_restarts;
}

std::shared_ptr<HQRDrennickStatusStateHandler> HQRDrennickStatusMonitor::makeOSStateHandler()
{
    return std::make_shared<HQRDrennickStatusStateHandler>();
}

OsDictionary HQRDrennickStatusStateHandler::stateDictionary() const
{
    return OsDictionary { { "isNimbraBaseEnabled", HQRDrennickStatusMonitor::sharedMonitor()->isNimbraBaseEnabled() } };
}
