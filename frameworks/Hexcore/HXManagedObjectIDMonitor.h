#pragma once

#include "OsDispatch.h"
#include "OsNotificationObserver.h"
#include "OsObject.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class OsNotificationCenter;
class HXManagedObjectIDMonitor;

// Identifiers (the mapped property) of the objects a save touched.
struct HXManagedObjectIDChanges {
    std::set<std::string> addedObjects;
    std::set<std::string> updatedObjects;
    std::set<std::string> deletedObjects;
    bool empty() const { return addedObjects.empty() && updatedObjects.empty() && deletedObjects.empty(); }
    bool operator==(HXManagedObjectIDChanges const&) const = default;
};

class HXManagedObjectIDMonitorObserver {
public:
    virtual ~HXManagedObjectIDMonitorObserver() = default;
    // Before the new state is taken in: the identifiers about to change.
    virtual void managedObjectBackgroundMonitorWillSaveNotify(HXManagedObjectIDMonitor&, HXManagedObjectIDChanges const&) { }
    virtual void managedObjectBackgroundMonitorDidSaveNotify(HXManagedObjectIDMonitor&, HXManagedObjectIDChanges const&) = 0;
};

// Watches a store for saved changes of the objects that a filter admits and
// reports them by mapped identifier. The store is read through a snapshot
// function that answers, for every admitted object, its identifier and a
// fingerprint of its properties of interest: an object whose fingerprint
// changed counts as updated. Checks run on the monitor's own serial queue,
// after each posting of the store's change notification, so reports come in
// the order of the saves. Postings that arrive while a check is still waiting
// to run are answered by that check: a burst of saves is compared once, and
// reported as one change.
class HXManagedObjectIDMonitor : public OsObject {
public:
    using Snapshot = std::map<std::string, std::string>;

    static std::shared_ptr<HXManagedObjectIDMonitor> create(std::string label, std::string changeNotificationName,
        std::function<Snapshot()> snapshot, std::weak_ptr<HXManagedObjectIDMonitorObserver> observer,
        std::shared_ptr<OsNotificationCenter> center = nullptr);
    ~HXManagedObjectIDMonitor() override;

    std::set<std::string> currentIdentifiers() const;
    // Compares the store with the last state seen and reports the difference
    // (also what the change notification triggers). Asynchronous; `done`
    // (may be empty) runs once, on the monitor's queue, after a check that
    // started after this call.
    void checkForChanges(std::function<void()> done = {});
    OsDispatchQueueRef queue() const { return m_queue; }

    std::string className() const override { return "HXManagedObjectIDMonitor"; }

private:
    HXManagedObjectIDMonitor() = default;
    void check();

    OsDispatchQueueRef m_queue;
    std::function<Snapshot()> m_snapshot;
    std::weak_ptr<HXManagedObjectIDMonitorObserver> m_observer;
    std::shared_ptr<OsNotificationCenter> m_center;
    OsNotificationObserverRef m_token;
    mutable std::mutex m_lock;
    Snapshot m_last;
    // The check waiting on the queue, if any, and the completions it owes;
    // kept apart from the monitor so that they run even when it is gone.
    struct PendingCheck {
        std::mutex lock;
        bool queued { false };
        std::vector<std::function<void()>> completions;
    };
    std::shared_ptr<PendingCheck> m_pending { std::make_shared<PendingCheck>() };
};
