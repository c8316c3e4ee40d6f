#pragma once

#include "OsError.h"

#include <string>

// Errors of the object-graph store: validation, save conflicts, store files.
inline constexpr char const* OsStoreErrorDomain = "OsStoreErrorDomain";

// User-info keys of store errors.
inline constexpr char const* OsStoreErrorObjectURIKey = "OsStoreErrorObjectURI";            // string
inline constexpr char const* OsStoreErrorKeyKey = "OsStoreErrorKey";                        // property name
inline constexpr char const* OsStoreErrorEntityKey = "OsStoreErrorEntity";                  // entity name
inline constexpr char const* OsStoreErrorConflictListKey = "OsStoreErrorConflictList";      // array of URIs
inline constexpr char const* OsStoreErrorSQLiteCodeKey = "OsStoreErrorSQLiteCode";          // extended result code

enum class OsStoreError : int64_t {
    // Objects and validation (nothing was written).
    ObjectNotFound = 1,                 // the object's row no longer exists
    ValidationMissingMandatoryProperty = 2,
    ValidationInvalidValue = 3,
    ValidationRelationshipDeniedDelete = 4,
    // Saving.
    MergeConflict = 10,                 // optimistic-locking failure under the error merge policy
    ConstraintConflict = 11,            // a uniqueness constraint was violated
    SaveFailed = 12,                    // the store reported an error while writing (disk full, I/O)
    ReadOnlyStore = 13,
    // Requests.
    InvalidRequest = 20,                // unknown entity or key, a sort on a to-many key, a malformed value
    InvalidPredicate = 21,              // a predicate format that does not parse
    NoPersistentStore = 22,             // the coordinator has no store loaded
    FetchFailed = 23,
    // Store files.
    StoreOpenFailed = 30,
    StoreCorrupt = 31,                  // the file is not a database or is damaged; it is left untouched
    IncompatibleStore = 32,             // a database that is not a store of this kind
    IncompatibleVersion = 33,           // the model changed and migration was not allowed
    MigrationFailed = 34,               // the change cannot be inferred (a column changed its kind...)
    UnsupportedStoreType = 35,
    StoreAlreadyAdded = 36,
};

inline OsError OsStoreMakeError(OsStoreError code, std::string const& description, OsDictionary extra = {})
{
    OsError error(OsStoreErrorDomain, int64_t(code), std::move(extra));
    error.userInfo().set(OsLocalizedDescriptionKey, description);
    return error;
}
