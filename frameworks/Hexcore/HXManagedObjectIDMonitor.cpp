#include "HXManagedObjectIDMonitor.h"

#include "OsNotificationCenter.h"

std::shared_ptr<HXManagedObjectIDMonitor> HXManagedObjectIDMonitor::create(std::string label, std::string changeNotificationName,
    std::function<Snapshot()> snapshot, std::weak_ptr<HXManagedObjectIDMonitorObserver> observer, std::shared_ptr<OsNotificationCenter> center)
{
    auto monitor = std::shared_ptr<HXManagedObjectIDMonitor>(new HXManagedObjectIDMonitor);
    monitor->m_queue = OsDispatchQueue::createSerial(std::move(label), OsQoSClass::Utility);
    monitor->m_snapshot = std::move(snapshot);
    monitor->m_observer = std::move(observer);
    monitor->m_center = center ? std::move(center) : OsNotificationCenter::defaultCenter();
    // The state at creation is the baseline: only later saves are reported.
    monitor->m_last = monitor->m_snapshot ? monitor->m_snapshot() : Snapshot {};
    std::weak_ptr<HXManagedObjectIDMonitor> weak = monitor;
    monitor->m_token = monitor->m_center->addObserverForName(std::move(changeNotificationName), nullptr, nullptr, [weak](OsNotification const&) {
        if (auto strong = weak.lock())
            strong->checkForChanges();
    });
    return monitor;
}

HXManagedObjectIDMonitor::~HXManagedObjectIDMonitor()
{
    if (m_center && m_token)
        m_center->removeObserver(m_token);
}

std::set<std::string> HXManagedObjectIDMonitor::currentIdentifiers() const
{
    std::lock_guard lock(m_lock);
    std::set<std::string> identifiers;
    for (auto const& [identifier, fingerprint] : m_last)
        identifiers.insert(identifier);
    return identifiers;
}

void HXManagedObjectIDMonitor::checkForChanges(std::function<void()> done)
{
    // A library at scale posts a change for every book an import adds, and
    // each check reads the whole store: checks still waiting to run are one.
    auto pending = m_pending;
    {
        std::lock_guard lock(pending->lock);
        if (done)
            pending->completions.push_back(std::move(done));
        if (std::exchange(pending->queued, true))
            return;
    }
    m_queue->async([weak = weak_from_this(), pending] {
        std::vector<std::function<void()>> completions;
        {
            // Taken before the check reads the store: a posting from now on
            // needs a check of its own.
            std::lock_guard lock(pending->lock);
            pending->queued = false;
            completions.swap(pending->completions);
        }
        if (auto strong = std::static_pointer_cast<HXManagedObjectIDMonitor>(weak.lock()))
            strong->check();
        for (auto const& completion : completions)
            completion();
    });
}

void HXManagedObjectIDMonitor::check()
{
    Snapshot now = m_snapshot ? m_snapshot() : Snapshot {};
    HXManagedObjectIDChanges changes;
    {
        std::lock_guard lock(m_lock);
        for (auto const& [identifier, fingerprint] : now) {
            auto found = m_last.find(identifier);
            if (found == m_last.end())
                changes.addedObjects.insert(identifier);
            else if (found->second != fingerprint)
                changes.updatedObjects.insert(identifier);
        }
        for (auto const& [identifier, fingerprint] : m_last)
            if (!now.count(identifier))
                changes.deletedObjects.insert(identifier);
    }
    if (changes.empty())
        return;
    auto observer = m_observer.lock();
    if (observer)
        observer->managedObjectBackgroundMonitorWillSaveNotify(*this, changes);
    {
        std::lock_guard lock(m_lock);
        m_last = std::move(now);
    }
    if (observer)
        observer->managedObjectBackgroundMonitorDidSaveNotify(*this, changes);
}
