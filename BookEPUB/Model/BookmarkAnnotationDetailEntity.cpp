#include "BookmarkAnnotationDetailEntity.h"

std::shared_ptr<BookmarkAnnotationDetailEntity> BookmarkAnnotationDetailEntity::create(std::string uniqueID,
    int64_t documentOrdinal, std::string location, AnnotationStyle, OsDate creationDate, OsDate modificationDate)
{
    return std::shared_ptr<BookmarkAnnotationDetailEntity>(new BookmarkAnnotationDetailEntity(std::move(uniqueID),
        documentOrdinal, std::move(location), creationDate, modificationDate));
}

BookmarkAnnotationDetailEntity::BookmarkAnnotationDetailEntity(std::string uniqueID, int64_t documentOrdinal,
    std::string location, OsDate creationDate, OsDate modificationDate)
    : AnnotationEntity(std::move(uniqueID), documentOrdinal, std::move(location), modificationDate)
    , m_creationDate(creationDate)
{
}
