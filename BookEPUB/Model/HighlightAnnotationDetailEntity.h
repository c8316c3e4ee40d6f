#pragma once

#include "HighlightAnnotationEntity.h"

// A highlight with its texts and dates, built on request for one annotation.
class HighlightAnnotationDetailEntity : public HighlightAnnotationEntity {
public:
    // hasNoteText is true exactly when noteText is not empty. The
    // highlight's own factory is hidden.
    static std::shared_ptr<HighlightAnnotationDetailEntity> create(std::string uniqueID, int64_t documentOrdinal,
        std::string location, AnnotationStyle style, OsDate creationDate, OsDate modificationDate,
        std::string selectedText, std::string representativeText, std::string noteText);

    OsDate creationDate() const { return m_creationDate; }
    std::string selectedText() const { return m_selectedText.value(); }
    void setSelectedText(std::string text) { m_selectedText.set(std::move(text)); }
    OsPublisher<std::string> selectedTextPublisher() const { return m_selectedText.publisher(); }
    std::string representativeText() const { return m_representativeText.value(); }
    void setRepresentativeText(std::string text) { m_representativeText.set(std::move(text)); }
    OsPublisher<std::string> representativeTextPublisher() const { return m_representativeText.publisher(); }
    // Writing the note later does not change hasNoteText.
    std::string noteText() const { return m_noteText.value(); }
    void setNoteText(std::string text) { m_noteText.set(std::move(text)); }
    OsPublisher<std::string> noteTextPublisher() const { return m_noteText.publisher(); }

protected:
    HighlightAnnotationDetailEntity(std::string uniqueID, int64_t documentOrdinal, std::string location,
        AnnotationStyle style, OsDate creationDate, OsDate modificationDate, std::string selectedText,
        std::string representativeText, std::string noteText);

private:
    OsDate m_creationDate;
    OsPublished<std::string> m_selectedText;
    OsPublished<std::string> m_representativeText;
    OsPublished<std::string> m_noteText;
};
