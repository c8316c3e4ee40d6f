#include "BookmarkPaginationEntity.h"

#include "CFI.h"

std::shared_ptr<BookmarkPaginationEntity> BookmarkPaginationEntity::create(std::string uniqueIdentifier, std::vector<DocumentRelativeRect> rects,
    std::set<int64_t> pageOffsets)
{
    return std::shared_ptr<BookmarkPaginationEntity>(new BookmarkPaginationEntity(std::move(uniqueIdentifier), std::move(rects), std::move(pageOffsets)));
}

OsResult<std::shared_ptr<BookmarkPaginationEntity>> BookmarkPaginationEntity::decode(OsDecoder& decoder)
{
    return decodeAs<BookmarkPaginationEntity>(decoder);
}

std::string BookmarkPaginationEntity::debugDescription() const
{
    std::string text = "    annotationUUID: ";
    appendRedactedCFI(text, uniqueIdentifier());
    text += "\n    rect:" + OsStringFromPoint(boundingRect().value.origin);
    return text;
}
