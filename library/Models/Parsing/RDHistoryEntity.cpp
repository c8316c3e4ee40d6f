#include "RDHistoryEntity.h"

#include "RDLocation.h"

std::shared_ptr<RDHistoryEntity> RDHistoryEntity::create()
{
    return std::shared_ptr<RDHistoryEntity>(new RDHistoryEntity());
}

OsDictionary RDHistoryEntity::pagination() const
{
    std::lock_guard guard(m_paginationLock);
    return m_pagination;
}

int64_t RDHistoryEntity::pageForLookupKey(std::string const& key) const
{
    std::lock_guard guard(m_paginationLock);
    auto value = m_pagination.find(key);
    if (!value || !value->isNumber())
        return NotFound;
    return RDLocationDictionary::int32Value(value);
}

void RDHistoryEntity::setPageForLookupKey(int64_t page, std::string const& key)
{
    if (page < 1 || page >= NotFound || key.empty())
        return;
    std::lock_guard guard(m_paginationLock);
    m_pagination.set(key, OsValue(page));
}

std::string RDHistoryEntity::description() const
{
    auto pagination = this->pagination();
    std::string last = "(null)";
    for (auto const& [key, value] : pagination)
        last = value.debugDescription();
    std::string out = "<";
    out += className();
    out += ": ";
    out += RDLocationDictionary::formatPointer(this);
    out += "> ( Location: ";
    out += m_location ? m_location->className() : std::string("(null)");
    out += " {Ordinal: ";
    out += std::to_string(m_location ? int32_t(m_location->ordinal()) : 0);
    out += "}-- Pagination Keys: ";
    out += std::to_string(pagination.size());
    out += " -- {Last Page Value: ";
    out += last;
    out += "} )";
    return out;
}
