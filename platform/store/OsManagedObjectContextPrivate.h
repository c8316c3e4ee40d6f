#pragma once

// The context's state and the operations its objects call. Not part of the
// public interface.

#include "OsManagedObjectContext.h"
#include "OsStoreRow.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class OsEntityDescription;
class OsPersistentStore;
class OsRelationshipDescription;

struct OsManagedObjectContext::Impl {
    OsManagedObjectContext* owner { nullptr };
    ConcurrencyType type { ConcurrencyType::PrivateQueue };
    OsDispatchQueueRef queue;
    std::shared_ptr<OsPersistentStoreCoordinator> coordinator;
    std::string name;
    OsMergePolicy mergePolicy;
    bool automaticallyMerges { false };

    // Registered objects by entity of this model and key (the primary key, or
    // minus the temporary number): cheap to hash, no names compared.
    struct RegistryKey {
        OsEntityDescription const* entity;
        int64_t key;
        bool operator==(RegistryKey const&) const = default;
    };
    struct RegistryKeyHash {
        size_t operator()(RegistryKey const& k) const { return std::hash<void const*>()(k.entity) ^ (std::hash<int64_t>()(k.key) * 0x9e3779b97f4a7c15ull); }
    };
    std::unordered_map<RegistryKey, std::weak_ptr<OsManagedObject>, RegistryKeyHash> registered;
    RegistryKey registryKey(OsManagedObjectID const&) const;
    size_t sweepThreshold { 1024 };
    // Objects with unsaved changes (inserted, deleted or changed), held strongly.
    std::vector<std::shared_ptr<OsManagedObject>> changed;

    struct Pending {
        std::shared_ptr<OsManagedObject> object;
        bool inserted { false };
        bool deleted { false };
        bool updated { false };
        bool refreshed { false };
        std::vector<std::string> keys;
    };
    std::vector<Pending> pending;
    void clearPending();
    bool processScheduled { false };
    int performDepth { 0 };
    // Entities watched by fetched-results controllers of this context.
    std::unordered_map<std::string, int> observedEntities;

    // Queue confinement.
    bool isOnQueue() const;
    bool checkQueue(char const* function) const;

    // The objects of the changed set that the predicate accepts.
    template<class Predicate> std::vector<std::shared_ptr<OsManagedObject>> changedWhere(Predicate accept) const
    {
        std::vector<std::shared_ptr<OsManagedObject>> objects;
        for (auto const& object : changed) {
            if (object->m_inChangedSet && accept(*object))
                objects.push_back(object);
        }
        return objects;
    }

    // Store access.
    std::shared_ptr<OsPersistentStore> store() const;
    OsResult<std::shared_ptr<OsPersistentStore>> requireStore() const;
    OsEntityDescription const* entityNamed(std::string_view) const;
    OsManagedObjectID idForKey(OsEntityDescription const&, int64_t primaryKey) const;

    // Objects.
    std::shared_ptr<OsManagedObject> registeredObject(OsManagedObjectID const&) const;
    void registerObject(std::shared_ptr<OsManagedObject> const&);
    void unregisterObject(OsManagedObject&);
    void sweepIfNeeded();
    std::shared_ptr<OsManagedObject> materialize(OsEntityDescription const&, std::shared_ptr<OsStoreRow const> const&);
    void applyRow(OsManagedObject&, std::shared_ptr<OsStoreRow const> const&) const;
    void fireFault(OsManagedObject const&) const;
    void fulfillFaults(std::vector<std::shared_ptr<OsManagedObject>> const&) const;
    void detach(OsManagedObject&);
    void addToChanged(OsManagedObject&);
    bool hasChangesOfEntity(OsEntityDescription const&) const;

    // Change records for the did-change notification.
    Pending& pendingFor(OsManagedObject&);
    void recordInserted(OsManagedObject&);
    void recordDeleted(OsManagedObject&);
    void recordUpdated(OsManagedObject&, std::string const& key);
    void recordRefreshed(OsManagedObject&, std::vector<std::string> keys);
    void scheduleProcessing();

    // Relationships (with their inverses kept in step).
    void ensureToManyLoaded(OsManagedObject const&, int relationship) const;
    void setToOne(OsManagedObject&, OsRelationshipDescription const&, std::shared_ptr<OsManagedObject> const& target, bool maintainInverse = true);
    void addToMany(OsManagedObject&, OsRelationshipDescription const&, std::shared_ptr<OsManagedObject> const& target, size_t index, bool maintainInverse = true);
    void removeToMany(OsManagedObject&, OsRelationshipDescription const&, std::shared_ptr<OsManagedObject> const& target, bool maintainInverse = true);
    bool acceptsTarget(OsManagedObject const& source, OsRelationshipDescription const&, OsManagedObject const* target) const;

    // Fetching.
    OsResult<std::vector<std::shared_ptr<OsManagedObject>>> fetchObjects(OsFetchRequest const&, bool applyWindow = true);

    // Merging.
    void merge(OsManagedObjectContextNotification const&, bool fromRemote);

    // Notifications.
    void post(std::shared_ptr<OsManagedObjectContextNotification> const&);
};

// The accessors' side of the objects.
struct OsManagedObjectAccess {
    static OsManagedObjectContext::Impl* contextImpl(OsManagedObject const&);
};
