#include "BookProviderService.h"

#include "BookEntity.h"

std::optional<OsDictionary> BookProviderService::cachedTocCfiIdMap() const
{
    auto key = m_bookEntity ? m_bookEntity->bookDatabaseKey() : std::nullopt;
    if (!key || !m_parser)
        return std::nullopt;
    return m_parser->cachedTocCfiIdMap(*key);
}
