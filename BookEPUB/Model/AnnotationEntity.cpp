#include "AnnotationEntity.h"

#include "CFI.h"

std::shared_ptr<AnnotationEntity> AnnotationEntity::create(std::string uniqueID, int64_t documentOrdinal,
    std::string location, OsDate modificationDate)
{
    return std::shared_ptr<AnnotationEntity>(
        new AnnotationEntity(std::move(uniqueID), documentOrdinal, std::move(location), modificationDate));
}

AnnotationEntity::AnnotationEntity(std::string uniqueID, int64_t documentOrdinal, std::string location,
    OsDate modificationDate)
    : m_uniqueID(std::move(uniqueID))
    , m_documentOrdinal(documentOrdinal)
    , m_modificationDate(modificationDate)
    , m_location(std::move(location))
{
}

void AnnotationEntity::updateFromAnnotationEntity(AnnotationEntity const& other)
{
    m_location = other.m_location;
}

std::string AnnotationEntity::debugDescription() const
{
    std::string text = "-------------\n    uniqueID: ";
    appendRedactedCFI(text, m_uniqueID);
    text += "\n    location: ";
    appendRedactedCFI(text, m_location);
    text += "\n    modDate: ";
    appendRedactedCFI(text, m_modificationDate.iso8601());
    text += "\n    ordinal: " + std::to_string(m_documentOrdinal);
    return text;
}
