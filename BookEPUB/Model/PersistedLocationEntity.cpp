#include "PersistedLocationEntity.h"

std::shared_ptr<PersistedLocationEntity> PersistedLocationEntity::create(std::string uniqueID, int64_t documentOrdinal,
    std::string location, std::optional<PageLocation> pageLocation, OsDate modificationDate, float readingProgress,
    float readingProgressHighWaterMark)
{
    return std::shared_ptr<PersistedLocationEntity>(new PersistedLocationEntity(std::move(uniqueID), documentOrdinal,
        std::move(location), pageLocation, modificationDate, readingProgress, readingProgressHighWaterMark));
}

PersistedLocationEntity::PersistedLocationEntity(std::string uniqueID, int64_t documentOrdinal, std::string location,
    std::optional<PageLocation> pageLocation, OsDate modificationDate, float readingProgress,
    float readingProgressHighWaterMark)
    : AnnotationEntity(std::move(uniqueID), documentOrdinal, std::move(location), modificationDate)
    , m_pageLocation(pageLocation)
    , m_readingProgress(readingProgress)
    , m_readingProgressHighWaterMark(readingProgressHighWaterMark)
{
}

Location PersistedLocationEntity::readingLocation() const
{
    if (m_pageLocation && location().empty())
        return Location(*m_pageLocation);
    return Location(PageLocation(documentOrdinal(), 0), std::nullopt, std::nullopt,
        Location::CFIRequest { location(), 0 });
}
