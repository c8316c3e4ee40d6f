#include "HighlightPaginationEntity.h"

#include "CFI.h"

std::shared_ptr<HighlightPaginationEntity> HighlightPaginationEntity::create(std::string uniqueIdentifier, std::vector<DocumentRelativeRect> rects,
    std::set<int64_t> pageOffsets)
{
    return std::shared_ptr<HighlightPaginationEntity>(new HighlightPaginationEntity(std::move(uniqueIdentifier), std::move(rects), std::move(pageOffsets)));
}

OsResult<std::shared_ptr<HighlightPaginationEntity>> HighlightPaginationEntity::decode(OsDecoder& decoder)
{
    return decodeAs<HighlightPaginationEntity>(decoder);
}

std::string HighlightPaginationEntity::debugDescription() const
{
    std::string text = "    annotationUUID: ";
    appendRedactedCFI(text, uniqueIdentifier());
    text += "\n    rects:" + ElementListText(rects(), [](auto const& rect) { return OsStringFromRect(rect.value); });
    return text;
}
