#pragma once

#include "OsBatchDeleteRequest.h"
#include "OsPredicate.h"
#include "OsValue.h"

#include <optional>
#include <string>

// Sets attributes of the rows of an entity that match a predicate straight
// in the store, in one transaction, without loading objects. Contexts learn
// of it as for OsBatchDeleteRequest.
class OsBatchUpdateRequest {
public:
    explicit OsBatchUpdateRequest(std::string entityName) : m_entityName(std::move(entityName)) { }

    std::string const& entityName() const { return m_entityName; }
    std::optional<OsPredicate> const& predicate() const { return m_predicate; }
    void setPredicate(std::optional<OsPredicate> predicate) { m_predicate = std::move(predicate); }
    // Attribute name → new value (converted to the attribute's kind).
    OsDictionary const& propertiesToUpdate() const { return m_propertiesToUpdate; }
    void setPropertiesToUpdate(OsDictionary properties) { m_propertiesToUpdate = std::move(properties); }
    OsBatchResultType resultType() const { return m_resultType; }
    void setResultType(OsBatchResultType type) { m_resultType = type; }

private:
    std::string m_entityName;
    std::optional<OsPredicate> m_predicate;
    OsDictionary m_propertiesToUpdate;
    OsBatchResultType m_resultType { OsBatchResultType::StatusOnly };
};
