#pragma once

#include "AnnotationEntity.h"
#include "AnnotationStyle.h"

// A bookmark with its creation date, built on request for one annotation.
class BookmarkAnnotationDetailEntity : public AnnotationEntity {
public:
    // The style is accepted and not kept. The base factory is hidden.
    static std::shared_ptr<BookmarkAnnotationDetailEntity> create(std::string uniqueID, int64_t documentOrdinal,
        std::string location, AnnotationStyle style, OsDate creationDate, OsDate modificationDate);

    OsDate creationDate() const { return m_creationDate; }

protected:
    BookmarkAnnotationDetailEntity(std::string uniqueID, int64_t documentOrdinal, std::string location,
        OsDate creationDate, OsDate modificationDate);

private:
    OsDate m_creationDate;
};
