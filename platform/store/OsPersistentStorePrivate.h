#pragma once

// The store's execution interface for the coordinator and contexts. Callers
// hold the coordinator's lock.

#include "OsMergePolicy.h"
#include "OsPersistentStore.h"
#include "OsStoreDatabase.h"
#include "OsStoreRow.h"
#include "OsStoreSQLCompiler.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class OsEntityDescription;
class OsRelationshipDescription;

// A reference to a row written by the same save: a stored key, or the index
// of an insert of the plan whose key is given out during the save.
struct OsStoreReference {
    int64_t primaryKey { 0 };
    int insertIndex { -1 };
    bool isNull() const { return primaryKey == 0 && insertIndex < 0; }
};

struct OsStoreWrite {
    enum class Kind { Insert, Update, Delete };
    Kind kind { Kind::Insert };
    OsEntityDescription const* entity { nullptr };
    int64_t primaryKey { 0 };                          // Update, Delete
    std::shared_ptr<OsStoreRow const> committed;       // Update, Delete: the row as last read
    std::vector<OsValue> attributes;                   // Insert, Update: current values
    std::vector<OsStoreReference> toOne;               // Insert, Update: by relationship index
    // Owning to-many relationships whose join rows are rewritten, with their
    // targets in order.
    std::vector<std::pair<int, std::vector<OsStoreReference>>> joinTables;
};

struct OsStoreSavePlan {
    std::vector<OsStoreWrite> writes;
    std::optional<OsDictionary> metadata;              // written in the same transaction
};

struct OsStoreWriteOutcome {
    enum class Status { Written, Deleted, Dropped };   // Dropped: an update whose row was gone, given up by the policy
    Status status { Status::Written };
    int64_t primaryKey { 0 };
    std::shared_ptr<OsStoreRow const> row;             // Written: the row as stored now
};

struct OsPersistentStore::Impl {
    struct EntitySQL {
        std::string table;
        std::string selectColumns;                     // t0."_pk", t0."_opt", attributes..., column relationships...
        std::vector<int> columnRelationships;          // relationship indices, in column order
        std::string insert;
        std::string updateChecked;
        std::string updateUnchecked;
        std::string deleteChecked;
        std::string deleteUnchecked;
        std::string selectByKey;
    };

    std::string identifier;
    std::shared_ptr<std::string const> sharedIdentifier;
    std::string type;
    OsURL url;
    OsDictionary options;
    bool readOnly { false };
    std::string configuration;
    std::weak_ptr<OsPersistentStoreCoordinator> coordinator;
    std::shared_ptr<OsManagedObjectModel const> model;
    std::unique_ptr<OsStoreDatabase> database;
    OsDictionary metadata;
    bool metadataDirty { false };
    std::unordered_map<OsEntityDescription const*, EntitySQL> entitySQL;

    static OsResult<std::shared_ptr<OsPersistentStore>> open(std::shared_ptr<OsManagedObjectModel const>, std::string const& type,
        OsURL const& url, OsDictionary const& options, std::string const& configuration);
    // The metadata of a store file, without loading the store.
    static OsResult<OsDictionary> readMetadata(std::string const& type, OsURL const& url);
    static OsStatus writeMetadata(OsDictionary const&, std::string const& type, OsURL const& url);

    EntitySQL const& sqlFor(OsEntityDescription const&);

    OsResult<std::vector<std::shared_ptr<OsStoreRow const>>> fetchRows(OsEntityDescription const&, OsStoreQuery const&, int64_t limit, int64_t offset);
    OsResult<std::vector<int64_t>> fetchKeys(OsEntityDescription const&, OsStoreQuery const&, int64_t limit, int64_t offset);
    OsResult<int64_t> count(OsEntityDescription const&, OsStoreQuery const&, int64_t limit, int64_t offset);
    // Attribute and column-relationship values (relationships as keys) of
    // the named properties.
    OsResult<std::vector<std::vector<OsValue>>> fetchValues(OsEntityDescription const&, OsStoreQuery const&,
        std::vector<std::string> const& properties, bool distinct, int64_t limit, int64_t offset);
    // Null when the row is gone.
    OsResult<std::shared_ptr<OsStoreRow const>> fetchRow(OsEntityDescription const&, int64_t primaryKey);
    OsResult<std::vector<int64_t>> fetchRelationshipKeys(OsRelationshipDescription const&, int64_t primaryKey);

    // Takes the plan's values into the outcome rows.
    OsResult<std::vector<OsStoreWriteOutcome>> save(OsStoreSavePlan&&, OsMergePolicy);
    OsResult<std::vector<int64_t>> batchDelete(OsEntityDescription const&, OsStoreQuery const* query, std::vector<int64_t> const* keys);
    OsResult<std::vector<int64_t>> batchUpdate(OsEntityDescription const&, OsStoreQuery const&, std::vector<std::pair<int, OsValue>> const& values);

    OsValue decode(OsStoreDatabase::Statement const&, int column, OsAttributeDescription const&) const;
    OsResult<OsValue> encode(OsValue const&, OsAttributeDescription const&) const;
    // Binds the stored form of a value; values other than transformable ones
    // are bound without a copy, so they must outlive the next step.
    OsStatus bindValue(OsStoreDatabase::Statement&, int position, OsValue const&, OsAttributeDescription const&) const;

private:
    OsStatus prepareSchema(bool isNew, bool allowMigration);
    OsStatus createSchema();
    OsStatus migrateSchema();
    OsStatus writeMetadataRow(OsDictionary const&);
    OsResult<std::shared_ptr<OsStoreRow const>> readRow(OsStoreDatabase::Statement&, OsEntityDescription const&, EntitySQL const&);
    OsStatus clearReferencesTo(OsEntityDescription const&, int64_t primaryKey);
};

struct OsPersistentStoreInternals {
    static std::shared_ptr<OsPersistentStore> make() { return std::shared_ptr<OsPersistentStore>(new OsPersistentStore); }
    static void setCoordinator(OsPersistentStore& store, std::weak_ptr<OsPersistentStoreCoordinator> coordinator)
    {
        store.m_impl->coordinator = std::move(coordinator);
    }
};
