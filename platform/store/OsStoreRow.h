#pragma once

#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "OsManagedObjectID.h"

// One stored row of an entity as the store read or wrote it. Immutable once
// built, so contexts and notifications share it across queues.
struct OsStoreRow {
    int64_t primaryKey { 0 };
    int64_t version { 0 };                 // bumped by every write (optimistic locking)
    std::vector<OsValue> attributes;       // by attribute index
    std::vector<int64_t> toOne;            // by relationship index: destination key, 0 for none (column to-ones only)
};

// Rows written by one save, by object ID, for merging into other contexts.
using OsStoreRowsByID = std::unordered_map<OsManagedObjectID, std::shared_ptr<OsStoreRow const>>;
