#pragma once

#include "OsManagedObjectID.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class OsManagedObject;
class OsManagedObjectContext;
struct OsStoreRow;

inline constexpr char const* OsManagedObjectContextObjectsDidChangeNotification = "OsManagedObjectContextObjectsDidChangeNotification";
inline constexpr char const* OsManagedObjectContextWillSaveNotification = "OsManagedObjectContextWillSaveNotification";
inline constexpr char const* OsManagedObjectContextDidSaveNotification = "OsManagedObjectContextDidSaveNotification";
inline constexpr char const* OsManagedObjectContextDidMergeChangesObjectIDsNotification = "OsManagedObjectContextDidMergeChangesObjectIDsNotification";

// What a context posts when its objects change (after processPendingChanges,
// a merge, a rollback or a reset) and after it saved. The object sets belong
// to the posting context and may be touched only on its queue; the ID sets
// and the changed keys are plain values that any queue may read, and they
// are what a merge into another context uses.
struct OsManagedObjectContextNotification {
    std::string name;
    std::shared_ptr<OsManagedObjectContext> context;     // the sender

    std::vector<std::shared_ptr<OsManagedObject>> insertedObjects;
    std::vector<std::shared_ptr<OsManagedObject>> updatedObjects;
    std::vector<std::shared_ptr<OsManagedObject>> deletedObjects;
    // Objects whose values were replaced by stored ones (merges, refreshes).
    std::vector<std::shared_ptr<OsManagedObject>> refreshedObjects;
    std::vector<OsManagedObjectID> insertedObjectIDs;
    std::vector<OsManagedObjectID> updatedObjectIDs;
    std::vector<OsManagedObjectID> deletedObjectIDs;
    std::vector<OsManagedObjectID> refreshedObjectIDs;
    // Changed attribute and relationship names of each updated object.
    std::unordered_map<OsManagedObjectID, std::vector<std::string>> changedKeys;
    // The context dropped every object (reset).
    bool invalidatedAllObjects { false };

    // Did-save only: the rows as written, in the order of insertedObjectIDs
    // and updatedObjectIDs, so that merging needs no read (empty when not known).
    std::vector<std::shared_ptr<OsStoreRow const>> insertedRows;
    std::vector<std::shared_ptr<OsStoreRow const>> updatedRows;

    bool isEmpty() const
    {
        return insertedObjectIDs.empty() && updatedObjectIDs.empty() && deletedObjectIDs.empty() && refreshedObjectIDs.empty()
            && !invalidatedAllObjects;
    }
};

// Changes made outside any context (batch requests, another process), by ID,
// for OsManagedObjectContext::mergeChangesFromRemoteContextSave.
struct OsManagedObjectContextRemoteChanges {
    std::vector<OsManagedObjectID> insertedObjectIDs;
    std::vector<OsManagedObjectID> updatedObjectIDs;
    std::vector<OsManagedObjectID> deletedObjectIDs;
};
