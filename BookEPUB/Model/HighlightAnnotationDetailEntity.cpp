#include "HighlightAnnotationDetailEntity.h"

std::shared_ptr<HighlightAnnotationDetailEntity> HighlightAnnotationDetailEntity::create(std::string uniqueID,
    int64_t documentOrdinal, std::string location, AnnotationStyle style, OsDate creationDate, OsDate modificationDate,
    std::string selectedText, std::string representativeText, std::string noteText)
{
    return std::shared_ptr<HighlightAnnotationDetailEntity>(new HighlightAnnotationDetailEntity(std::move(uniqueID),
        documentOrdinal, std::move(location), style, creationDate, modificationDate, std::move(selectedText),
        std::move(representativeText), std::move(noteText)));
}

HighlightAnnotationDetailEntity::HighlightAnnotationDetailEntity(std::string uniqueID, int64_t documentOrdinal,
    std::string location, AnnotationStyle style, OsDate creationDate, OsDate modificationDate, std::string selectedText,
    std::string representativeText, std::string noteText)
    : HighlightAnnotationEntity(std::move(uniqueID), documentOrdinal, std::move(location), modificationDate, style,
        !noteText.empty())
    , m_creationDate(creationDate)
    , m_selectedText(std::move(selectedText))
    , m_representativeText(std::move(representativeText))
    , m_noteText(std::move(noteText))
{
}
