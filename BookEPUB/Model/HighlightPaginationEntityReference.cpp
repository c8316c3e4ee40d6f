#include "HighlightPaginationEntityReference.h"

#include "HighlightPaginationEntity.h"
#include "CFI.h"

std::shared_ptr<HighlightPaginationEntityReference> HighlightPaginationEntityReference::create(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
    std::shared_ptr<HighlightPaginationEntity> entity)
{
    return std::shared_ptr<HighlightPaginationEntityReference>(new HighlightPaginationEntityReference(std::move(rects), pageOffset, std::move(entity)));
}

std::shared_ptr<HighlightPaginationEntity> HighlightPaginationEntityReference::highlightPaginationEntity() const
{
    // The factory only accepts a highlight entity.
    return std::static_pointer_cast<HighlightPaginationEntity>(entity());
}

std::string HighlightPaginationEntityReference::debugDescription() const
{
    std::string text = "    rects: " + ElementListText(rects(), [](auto const& rect) { return OsStringFromRect(rect.value); });
    text += " in highlightPaginationEntity:";
    appendRedactedCFI(text, entity()->uniqueIdentifier());
    return text;
}
