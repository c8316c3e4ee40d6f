#pragma once

#include "OsBatchDeleteRequest.h"
#include "OsBatchUpdateRequest.h"
#include "OsDispatch.h"
#include "OsFetchRequest.h"
#include "OsManagedObjectContextNotification.h"
#include "OsManagedObjectID.h"
#include "OsMergePolicy.h"
#include "OsObject.h"
#include "OsResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class OsManagedObject;
class OsPersistentStoreCoordinator;
struct OsNotification;

enum class OsManagedObjectContextConcurrencyType {
    PrivateQueue,   // its own serial queue
    MainQueue,      // the main queue (and the main thread)
    Confinement,    // the thread that uses it; perform blocks run on the caller's thread
};

// A scratch pad of managed objects over a coordinator: inserts, changes and
// deletions collect here until save() writes them in one transaction.
// Confined to its queue: use perform/performAndWait (a main-queue context
// may also be used directly on the main thread). Objects are registered
// weakly unless they have unsaved changes: an unchanged object nobody holds
// goes away and is read again when asked for. A fetch brings registered
// objects without unsaved changes up to the stored values.
class OsManagedObjectContext : public OsObject {
public:
    using ConcurrencyType = OsManagedObjectContextConcurrencyType;

    static std::shared_ptr<OsManagedObjectContext> create(ConcurrencyType);
    ~OsManagedObjectContext() override;

    ConcurrencyType concurrencyType() const;
    std::shared_ptr<OsPersistentStoreCoordinator> persistentStoreCoordinator() const;
    void setPersistentStoreCoordinator(std::shared_ptr<OsPersistentStoreCoordinator>);
    std::string name() const;
    void setName(std::string);
    OsMergePolicy mergePolicy() const;
    void setMergePolicy(OsMergePolicy);
    // Merges every save of another context of the same coordinator (and
    // batch requests) as it happens, on this context's queue.
    bool automaticallyMergesChangesFromParent() const;
    void setAutomaticallyMergesChangesFromParent(bool);

    // Runs the block on the context's queue, later.
    void perform(std::function<void()>);
    // Runs the block on the calling thread while holding the context's queue
    // (so main-thread work inside it, from the main thread, cannot
    // deadlock); at once when already on the context's queue.
    void performAndWait(std::function<void()> const&);
    // Whether the calling thread may use the context now.
    bool isOnContextQueue() const;

    // Objects.
    std::shared_ptr<OsManagedObject> insertNewObjectForEntityForName(std::string_view entityName);
    template<class T> std::shared_ptr<T> insertNewObject(std::string_view entityName)
    {
        return std::dynamic_pointer_cast<T>(insertNewObjectForEntityForName(entityName));
    }
    // Runs the delete rules of the object's relationships at once.
    void deleteObject(std::shared_ptr<OsManagedObject> const&);
    // The object for an ID: registered, or a fault that reads its row on
    // first use. Null for an unknown entity or store, or an unsaved object
    // that is not in this context.
    std::shared_ptr<OsManagedObject> objectWithID(OsManagedObjectID const&);
    // The object with its values; OsStoreError::ObjectNotFound when its row is gone.
    OsResult<std::shared_ptr<OsManagedObject>> existingObjectWithID(OsManagedObjectID const&);
    std::shared_ptr<OsManagedObject> objectRegisteredForID(OsManagedObjectID const&) const;

    std::vector<std::shared_ptr<OsManagedObject>> registeredObjects() const;
    std::vector<std::shared_ptr<OsManagedObject>> insertedObjects() const;
    std::vector<std::shared_ptr<OsManagedObject>> updatedObjects() const;
    std::vector<std::shared_ptr<OsManagedObject>> deletedObjects() const;
    bool hasChanges() const;

    // Fetching.
    OsResult<std::vector<std::shared_ptr<OsManagedObject>>> executeFetchRequest(OsFetchRequest const&);
    OsResult<std::vector<OsManagedObjectID>> executeFetchRequestForObjectIDs(OsFetchRequest const&);
    OsResult<std::vector<OsDictionary>> executeFetchRequestForDictionaries(OsFetchRequest const&);
    OsResult<int64_t> countForFetchRequest(OsFetchRequest const&);
    using FetchResult = std::variant<std::vector<std::shared_ptr<OsManagedObject>>, std::vector<OsManagedObjectID>, std::vector<OsDictionary>, int64_t>;
    // By the request's result type.
    OsResult<FetchResult> execute(OsFetchRequest const&);
    OsResult<OsBatchResult> executeBatchDeleteRequest(OsBatchDeleteRequest const&);
    OsResult<OsBatchResult> executeBatchUpdateRequest(OsBatchUpdateRequest const&);

    // Writes every change in one transaction. On failure (validation, a
    // conflict under the error policy, a constraint, a disk error) the store
    // file is as it was and the context keeps its unsaved changes.
    OsStatus save();
    // Drops every unsaved change.
    void rollback();
    // Forgets every object (they are detached from the context).
    void reset();
    // Without merging, the object drops its changes and becomes a fault;
    // with merging, it reads the stored values and keeps its own changes on top.
    void refreshObject(std::shared_ptr<OsManagedObject> const&, bool mergeChanges);
    void refreshAllObjects();
    // Posts the did-change notification for the changes since the last one.
    // Runs by itself: at the end of perform blocks, at save, and (main-queue
    // contexts) on the next turn of the main queue.
    void processPendingChanges();

    // Brings another context's save into this one (call on this context's
    // queue). Conflicts with unsaved changes follow the merge policy.
    void mergeChangesFromContextDidSaveNotification(OsManagedObjectContextNotification const&);
    // The same for changes known only by ID (batch requests, another
    // process), on each context's queue (waiting).
    static void mergeChangesFromRemoteContextSave(OsManagedObjectContextRemoteChanges const&,
        std::vector<std::shared_ptr<OsManagedObjectContext>> const& contexts);

    // Notifications: did-change, will-save, did-save, did-merge, delivered on
    // the posting context's queue, synchronously. A null context observes
    // every context. They are also posted on the default notification center
    // (object: the context); notificationPayload gives the full form there.
    using Observer = std::function<void(OsManagedObjectContextNotification const&)>;
    static uint64_t addObserver(std::string_view name, std::shared_ptr<OsManagedObjectContext> const& context, Observer);
    static void removeObserver(uint64_t token);
    static std::shared_ptr<OsManagedObjectContextNotification const> notificationPayload(OsNotification const&);

    struct Impl;
    Impl& impl() const { return *m_impl; }

private:
    OsManagedObjectContext();
    friend class OsManagedObject;
    friend class OsFetchedResultsController;
    std::unique_ptr<Impl> m_impl;
};
