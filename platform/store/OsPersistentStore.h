#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsURL.h"
#include "OsValue.h"

#include <memory>
#include <string>

class OsManagedObjectModel;
class OsPersistentStoreCoordinator;
struct OsPersistentStoreInternals;

inline constexpr char const* OsSQLiteStoreType = "SQLite";
inline constexpr char const* OsInMemoryStoreType = "InMemory";

// Store options (the options dictionary of a store description).
inline constexpr char const* OsReadOnlyPersistentStoreOption = "OsReadOnlyPersistentStoreOption";
inline constexpr char const* OsMigratePersistentStoresAutomaticallyOption = "OsMigratePersistentStoresAutomaticallyOption";
inline constexpr char const* OsInferMappingModelAutomaticallyOption = "OsInferMappingModelAutomaticallyOption";
// A dictionary of SQLite pragmas. Only known pragmas with values of their
// kind are applied (synchronous, cache_size, temp_store, secure_delete);
// anything else is logged and ignored. The journal stays WAL.
inline constexpr char const* OsSQLitePragmasOption = "OsSQLitePragmasOption";
// Seconds to wait for another connection's write lock (default 10).
inline constexpr char const* OsPersistentStoreTimeoutOption = "OsPersistentStoreTimeoutOption";
// Accepted for callers that set it; files get the device folder's protection.
inline constexpr char const* OsPersistentStoreFileProtectionKey = "OsPersistentStoreFileProtectionKey";

// Keys of the store metadata the store keeps itself; callers add their own.
inline constexpr char const* OsStoreTypeKey = "OsStoreType";
inline constexpr char const* OsStoreUUIDKey = "OsStoreUUID";
inline constexpr char const* OsStoreModelVersionHashesKey = "OsStoreModelVersionHashes";
inline constexpr char const* OsStoreModelVersionIdentifierKey = "OsStoreModelVersionIdentifier";

// One store of a coordinator: a SQLite file (or an in-memory database).
//
// File layout, for inspection with the sqlite3 shell:
//   - one table per entity, named after it, with "_pk" (INTEGER PRIMARY KEY
//     AUTOINCREMENT; keys are never reused), "_opt" (a version number bumped
//     by every write, for optimistic locking) and one column per attribute,
//     named after it: INTEGER for integers and booleans (0/1), REAL for
//     doubles and dates (seconds since 2001-01-01 UTC), TEXT for strings,
//     BLOB for binary data and transformable values (binary property lists);
//   - one INTEGER column per to-one relationship, named after it, holding
//     the destination's "_pk" (both sides of a one-to-one have one);
//   - an unordered to-many whose inverse is a to-one has no storage of its
//     own (it is the inverse's column); every other to-many has a join table
//     "_<Entity>_<relationship>" ("source", "target", "position"), shared by
//     the two sides of a many-to-many;
//   - indexes "__i_<Entity>_<column>" on indexed attributes and on every
//     relationship column, unique indexes "__u_<Entity>_<n>" for uniqueness
//     constraints;
//   - "__metadata": one row whose "plist" column is the store metadata as a
//     binary property list.
// The journal is WAL; every save is one transaction.
class OsPersistentStore : public OsObject {
public:
    ~OsPersistentStore() override;

    std::string const& identifier() const;    // the store UUID, also in the metadata
    std::string const& type() const;
    OsURL const& URL() const;
    OsDictionary const& options() const;
    bool isReadOnly() const;
    std::string const& configurationName() const;
    std::shared_ptr<OsPersistentStoreCoordinator> persistentStoreCoordinator() const;

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    friend struct OsPersistentStoreInternals;
    OsPersistentStore();
    std::unique_ptr<Impl> m_impl;
};
