#include "HighlightAnnotationEntity.h"

std::shared_ptr<HighlightAnnotationEntity> HighlightAnnotationEntity::create(std::string uniqueID,
    int64_t documentOrdinal, std::string location, OsDate modificationDate, AnnotationStyle style, bool hasNoteText)
{
    return std::shared_ptr<HighlightAnnotationEntity>(new HighlightAnnotationEntity(std::move(uniqueID), documentOrdinal,
        std::move(location), modificationDate, style, hasNoteText));
}

HighlightAnnotationEntity::HighlightAnnotationEntity(std::string uniqueID, int64_t documentOrdinal,
    std::string location, OsDate modificationDate, AnnotationStyle style, bool hasNoteText)
    : AnnotationEntity(std::move(uniqueID), documentOrdinal, std::move(location), modificationDate)
    , m_style(style)
    , m_hasNoteText(hasNoteText)
{
}

void HighlightAnnotationEntity::updateFromHighlightAnnotationEntity(HighlightAnnotationEntity const& other)
{
    setLocation(other.location());
    setStyle(other.style());
    setHasNoteText(other.hasNoteText());
}

std::string HighlightAnnotationEntity::debugDescription() const
{
    std::string text = AnnotationEntity::debugDescription();
    text += "    style: ";
    text += rawValueOf(style());
    text += hasNoteText() ? "\n    hasNoteText:true\n" : "\n    hasNoteText:false\n";
    return text;
}
