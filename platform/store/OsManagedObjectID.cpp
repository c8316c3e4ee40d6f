#include "OsManagedObjectID.h"

#include "OsEntityDescription.h"

#include <atomic>
#include <ostream>

namespace OsManagedObjectIDDetail {
std::string const& emptyString()
{
    static std::string const empty;
    return empty;
}
std::atomic<uint64_t> nextTemporaryNumber { 1 };
} // namespace OsManagedObjectIDDetail

OsManagedObjectID OsManagedObjectID::permanent(std::shared_ptr<OsEntityDescription const> entity, std::shared_ptr<std::string const> store, int64_t primaryKey)
{
    OsManagedObjectID id;
    id.m_entity = std::move(entity);
    id.m_store = std::move(store);
    id.m_primaryKey = primaryKey;
    return id;
}

OsManagedObjectID OsManagedObjectID::temporary(std::shared_ptr<OsEntityDescription const> entity)
{
    OsManagedObjectID id;
    id.m_entity = std::move(entity);
    id.m_temporary = OsManagedObjectIDDetail::nextTemporaryNumber.fetch_add(1, std::memory_order_relaxed);
    return id;
}

std::string const& OsManagedObjectID::entityName() const
{
    return m_entity ? m_entity->name() : OsManagedObjectIDDetail::emptyString();
}

std::string const& OsManagedObjectID::storeIdentifier() const
{
    return m_store ? *m_store : OsManagedObjectIDDetail::emptyString();
}

std::string OsManagedObjectID::URIString() const
{
    if (isNull())
        return {};
    std::string uri = std::string(OsManagedObjectIDURIScheme) + "://";
    if (isTemporaryID())
        return uri + "/" + entityName() + "/t" + std::to_string(m_temporary);
    return uri + storeIdentifier() + "/" + entityName() + "/p" + std::to_string(m_primaryKey);
}

OsURL OsManagedObjectID::URIRepresentation() const
{
    auto url = OsURL::parse(URIString());
    return url ? *url : OsURL();
}

bool OsManagedObjectID::operator==(OsManagedObjectID const& other) const
{
    if (m_primaryKey != other.m_primaryKey || m_temporary != other.m_temporary)
        return false;
    if (m_entity != other.m_entity) {
        if (!m_entity || !other.m_entity || m_entity->name() != other.m_entity->name())
            return false;
    }
    if (m_store != other.m_store && storeIdentifier() != other.storeIdentifier())
        return false;
    return true;
}

bool OsManagedObjectID::operator<(OsManagedObjectID const& other) const
{
    if (entityName() != other.entityName())
        return entityName() < other.entityName();
    if (m_temporary != other.m_temporary)
        return m_temporary < other.m_temporary;
    return m_primaryKey < other.m_primaryKey;
}

size_t OsManagedObjectID::hash() const
{
    size_t h = m_entity ? m_entity->nameHash() : 0;
    h ^= std::hash<int64_t>()(m_primaryKey) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= std::hash<uint64_t>()(m_temporary) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

std::ostream& operator<<(std::ostream& out, OsManagedObjectID const& id)
{
    return out << (id.isNull() ? std::string("<null object ID>") : id.URIString());
}
