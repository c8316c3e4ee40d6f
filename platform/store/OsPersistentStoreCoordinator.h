#pragma once

#include "OsManagedObjectID.h"
#include "OsObject.h"
#include "OsPersistentStore.h"
#include "OsPersistentStoreDescription.h"
#include "OsResult.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class OsManagedObjectContext;
class OsManagedObjectModel;
struct OsManagedObjectContextNotification;

// Connects contexts to a store: validates and freezes the model, opens the
// store file (creating, checking or migrating it), keeps the store metadata,
// and serialises every access to the store. One store per coordinator.
// Thread-safe.
class OsPersistentStoreCoordinator : public OsObject {
public:
    static std::shared_ptr<OsPersistentStoreCoordinator> create(std::shared_ptr<OsManagedObjectModel> model);
    ~OsPersistentStoreCoordinator() override;

    std::shared_ptr<OsManagedObjectModel const> managedObjectModel() const { return m_model; }

    // Options: OsReadOnlyPersistentStoreOption, the two migration options
    // (both needed to open a store of an older model version), pragmas...
    // A corrupt or foreign file gives an error and is left untouched.
    OsResult<std::shared_ptr<OsPersistentStore>> addPersistentStoreWithType(std::string const& type, std::string const& configuration,
        OsURL const& url, OsDictionary const& options = {});
    // Calls the completion once, before returning (or on a background queue
    // when the description asks for an asynchronous add).
    void addPersistentStoreWithDescription(OsPersistentStoreDescription const&,
        std::function<void(OsPersistentStoreDescription const&, std::optional<OsError>)> completion);
    OsStatus removePersistentStore(std::shared_ptr<OsPersistentStore> const&);
    std::vector<std::shared_ptr<OsPersistentStore>> persistentStores() const;
    std::shared_ptr<OsPersistentStore> persistentStoreForURL(OsURL const&) const;

    // The store's metadata; setMetadata takes effect in memory at once and
    // reaches the file with the next save of a context on this coordinator.
    OsDictionary metadataForPersistentStore(std::shared_ptr<OsPersistentStore> const&) const;
    void setMetadata(OsDictionary, std::shared_ptr<OsPersistentStore> const&);
    // Metadata of a store file without loading it (NotFound when there is no file).
    static OsResult<OsDictionary> metadataForPersistentStoreOfType(std::string const& type, OsURL const&, OsDictionary const& options = {});
    static OsStatus setMetadataForPersistentStoreOfType(OsDictionary const&, std::string const& type, OsURL const&, OsDictionary const& options = {});

    // Removes the store (when this coordinator has it) and deletes its file
    // with its WAL and shared-memory companions. A missing file is no error.
    OsStatus destroyPersistentStoreAtURL(OsURL const&, std::string const& type, OsDictionary const& options = {});

    // The ID a URI names, or a null ID when it names no entity of the model
    // or no store of this coordinator.
    OsManagedObjectID managedObjectIDForURIRepresentation(OsURL const&) const;
    OsManagedObjectID managedObjectIDForURIRepresentation(std::string_view) const;

    // Runs the block on the calling thread with the store to itself.
    void performBlockAndWait(std::function<void()> const&);

    // For contexts: the lock around every store access, and the store.
    std::recursive_mutex& storeLock() const { return m_lock; }
    std::shared_ptr<OsPersistentStore> store() const;
    // Metadata set since the last save, for the next save to write.
    std::optional<OsDictionary> pendingMetadata() const;
    void metadataWasSaved();
    // Contexts that merge other contexts' saves automatically.
    void registerAutomaticMerging(std::shared_ptr<OsManagedObjectContext> const&, bool enabled);
    void contextDidSave(OsManagedObjectContext* sender, std::shared_ptr<OsManagedObjectContextNotification const> const&);

private:
    OsPersistentStoreCoordinator() = default;
    std::shared_ptr<OsManagedObjectModel const> m_model;
    std::optional<OsError> m_modelError;
    mutable std::recursive_mutex m_lock;
    std::shared_ptr<OsPersistentStore> m_store;
    std::vector<std::weak_ptr<OsManagedObjectContext>> m_automaticContexts;
};
