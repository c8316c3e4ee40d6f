#pragma once

#include "AnnotationEntity.h"
#include "Location.h"
#include "PageLocation.h"

#include <optional>

// The saved reading position as an annotation: its CFI (inherited
// `location`, possibly empty), an optional page location and two progress values.
class PersistedLocationEntity : public AnnotationEntity {
public:
    // The base factory is hidden: a persisted location always has these values.
    static std::shared_ptr<PersistedLocationEntity> create(std::string uniqueID, int64_t documentOrdinal,
        std::string location, std::optional<PageLocation> pageLocation, OsDate modificationDate, float readingProgress,
        float readingProgressHighWaterMark);

    std::optional<PageLocation> const& pageLocation() const { return m_pageLocation; }
    float readingProgress() const { return m_readingProgress; }
    float readingProgressHighWaterMark() const { return m_readingProgressHighWaterMark; }

    // Where the book reopens: the stored page when there is no CFI, otherwise
    // page 0 of the document with a request for the CFI (a stored CFI wins
    // over a stored page; the layout resolves it).
    virtual Location readingLocation() const;

    // The inherited debug description.
    virtual std::string description() const { return debugDescription(); }

protected:
    PersistedLocationEntity(std::string uniqueID, int64_t documentOrdinal, std::string location,
        std::optional<PageLocation> pageLocation, OsDate modificationDate, float readingProgress,
        float readingProgressHighWaterMark);

private:
    std::optional<PageLocation> m_pageLocation;
    float m_readingProgress;
    float m_readingProgressHighWaterMark;
};
