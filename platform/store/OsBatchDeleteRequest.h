#pragma once

#include "OsFetchRequest.h"
#include "OsManagedObjectID.h"

#include <vector>

enum class OsBatchResultType { StatusOnly, ObjectIDs, Count };

struct OsBatchResult {
    bool success { true };
    int64_t count { 0 };
    std::vector<OsManagedObjectID> objectIDs;   // ObjectIDs result type
};

// Deletes the rows a fetch request matches straight in the store, in one
// transaction, without loading objects. Delete rules are not run; columns and
// join tables that pointed at the deleted rows are cleared. Contexts holding
// those objects learn of it through a merge (automatic for contexts that
// merge changes automatically; otherwise mergeChangesFromRemoteContextSave
// with the IDs).
class OsBatchDeleteRequest {
public:
    explicit OsBatchDeleteRequest(OsFetchRequest fetchRequest) : m_fetchRequest(std::move(fetchRequest)) { }
    explicit OsBatchDeleteRequest(std::vector<OsManagedObjectID> objectIDs) : m_objectIDs(std::move(objectIDs)) { }

    OsFetchRequest const& fetchRequest() const { return m_fetchRequest; }
    std::vector<OsManagedObjectID> const& objectIDs() const { return m_objectIDs; }
    OsBatchResultType resultType() const { return m_resultType; }
    void setResultType(OsBatchResultType type) { m_resultType = type; }

private:
    OsFetchRequest m_fetchRequest;
    std::vector<OsManagedObjectID> m_objectIDs;
    OsBatchResultType m_resultType { OsBatchResultType::StatusOnly };
};
