#pragma once

#include "OsPredicate.h"
#include "OsSortDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class OsFetchRequestResultType {
    ManagedObject = 0,
    ManagedObjectID = 1,
    Dictionary = 2,
    Count = 4,
};

// What to fetch: an entity, an optional predicate, sort descriptors, a
// window (offset, limit) and the kind of result. A plain value.
class OsFetchRequest {
public:
    OsFetchRequest() = default;
    explicit OsFetchRequest(std::string entityName) : m_entityName(std::move(entityName)) { }
    static OsFetchRequest fetchRequestWithEntityName(std::string entityName) { return OsFetchRequest(std::move(entityName)); }

    std::string const& entityName() const { return m_entityName; }
    void setEntityName(std::string name) { m_entityName = std::move(name); }

    std::optional<OsPredicate> const& predicate() const { return m_predicate; }
    void setPredicate(std::optional<OsPredicate> predicate) { m_predicate = std::move(predicate); }

    std::vector<OsSortDescriptor> const& sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(std::vector<OsSortDescriptor> descriptors) { m_sortDescriptors = std::move(descriptors); }

    // 0: no limit.
    int64_t fetchLimit() const { return m_fetchLimit; }
    void setFetchLimit(int64_t limit) { m_fetchLimit = limit < 0 ? 0 : limit; }
    int64_t fetchOffset() const { return m_fetchOffset; }
    void setFetchOffset(int64_t offset) { m_fetchOffset = offset < 0 ? 0 : offset; }
    // Accepted as a hint; a fetch reads its rows at once.
    int64_t fetchBatchSize() const { return m_fetchBatchSize; }
    void setFetchBatchSize(int64_t size) { m_fetchBatchSize = size < 0 ? 0 : size; }

    OsFetchRequestResultType resultType() const { return m_resultType; }
    void setResultType(OsFetchRequestResultType type) { m_resultType = type; }

    // Dictionary results: the attributes and to-one relationships to return
    // (every attribute when empty); to-one values are object URI strings.
    std::vector<std::string> const& propertiesToFetch() const { return m_propertiesToFetch; }
    void setPropertiesToFetch(std::vector<std::string> properties) { m_propertiesToFetch = std::move(properties); }
    // Dictionary results: equal dictionaries are returned once.
    bool returnsDistinctResults() const { return m_returnsDistinctResults; }
    void setReturnsDistinctResults(bool distinct) { m_returnsDistinctResults = distinct; }

    // Objects inserted, changed or deleted in the context and not yet saved
    // count as the context sees them (on by default).
    bool includesPendingChanges() const { return m_includesPendingChanges; }
    void setIncludesPendingChanges(bool include) { m_includesPendingChanges = include; }
    // Kept for callers that set it: fetched objects always come with their
    // values, which costs nothing extra here.
    bool returnsObjectsAsFaults() const { return m_returnsObjectsAsFaults; }
    void setReturnsObjectsAsFaults(bool faults) { m_returnsObjectsAsFaults = faults; }

private:
    std::string m_entityName;
    std::optional<OsPredicate> m_predicate;
    std::vector<OsSortDescriptor> m_sortDescriptors;
    int64_t m_fetchLimit { 0 };
    int64_t m_fetchOffset { 0 };
    int64_t m_fetchBatchSize { 0 };
    OsFetchRequestResultType m_resultType { OsFetchRequestResultType::ManagedObject };
    std::vector<std::string> m_propertiesToFetch;
    bool m_returnsDistinctResults { false };
    bool m_includesPendingChanges { true };
    bool m_returnsObjectsAsFaults { true };
};
