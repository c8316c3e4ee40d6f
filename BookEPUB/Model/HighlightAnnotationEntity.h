#pragma once

#include "AnnotationEntity.h"
#include "AnnotationStyle.h"
#include "OsPublished.h"

// A highlight (with or without a note). Its style and note flag are
// observable: every assignment emits the new value before it is stored.
class HighlightAnnotationEntity : public AnnotationEntity {
public:
    // A highlight always has a style and a note flag; the base factory is hidden.
    static std::shared_ptr<HighlightAnnotationEntity> create(std::string uniqueID, int64_t documentOrdinal,
        std::string location, OsDate modificationDate, AnnotationStyle style, bool hasNoteText);

    AnnotationStyle style() const { return m_style.value(); }
    void setStyle(AnnotationStyle style) { m_style.set(style); }
    OsPublisher<AnnotationStyle> stylePublisher() const { return m_style.publisher(); }
    bool hasNoteText() const { return m_hasNoteText.value(); }
    void setHasNoteText(bool hasNoteText) { m_hasNoteText.set(hasNoteText); }
    OsPublisher<bool> hasNoteTextPublisher() const { return m_hasNoteText.publisher(); }

    // Takes the other's location, then style, then note flag (both emit on
    // every call). The modification date is not copied.
    virtual void updateFromHighlightAnnotationEntity(HighlightAnnotationEntity const&);

    std::string debugDescription() const override;

protected:
    HighlightAnnotationEntity(std::string uniqueID, int64_t documentOrdinal, std::string location,
        OsDate modificationDate, AnnotationStyle style, bool hasNoteText);

private:
    OsPublished<AnnotationStyle> m_style;
    OsPublished<bool> m_hasNoteText;
};
