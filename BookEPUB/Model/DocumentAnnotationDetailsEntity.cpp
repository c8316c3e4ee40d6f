#include "DocumentAnnotationDetailsEntity.h"

std::shared_ptr<DocumentAnnotationDetailsEntity> DocumentAnnotationDetailsEntity::create(int64_t documentOrdinal)
{
    return std::shared_ptr<DocumentAnnotationDetailsEntity>(new DocumentAnnotationDetailsEntity(documentOrdinal));
}

std::shared_ptr<BookmarkAnnotationDetailEntity> DocumentAnnotationDetailsEntity::bookmarkDetailFor(std::string const& uniqueID) const
{
    auto all = bookmarkDetails();
    auto it = all.find(uniqueID);
    return it == all.end() ? nullptr : it->second;
}

std::shared_ptr<HighlightAnnotationDetailEntity> DocumentAnnotationDetailsEntity::highlightDetailFor(std::string const& uniqueID) const
{
    auto all = highlightDetails();
    auto it = all.find(uniqueID);
    return it == all.end() ? nullptr : it->second;
}
