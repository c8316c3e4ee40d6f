#include "ElementEntityType.h"

#include "AnchorPaginationEntity.h"
#include "BookmarkPaginationEntity.h"
#include "ExpandableContentPaginationEntity.h"
#include "HighlightPaginationEntity.h"
#include "HistoryPaginationEntity.h"
#include "MediaElementPaginationEntity.h"

namespace ElementEntityTypeDetail {

template<class T> OsResult<std::shared_ptr<ElementEntity>> decodeEntity(OsDecoder& decoder)
{
    std::shared_ptr<ElementEntity> entity = TRY(T::decode(decoder));
    return entity;
}

} // namespace ElementEntityTypeDetail

std::string_view rawValueOf(ElementEntityType type)
{
    for (auto const& c : OsEnumRawValues<ElementEntityType>::cases) {
        if (c.value == type)
            return c.raw;
    }
    return {};
}

std::optional<ElementEntityType> ElementEntityTypeFromRawValue(std::string_view text)
{
    for (auto const& c : OsEnumRawValues<ElementEntityType>::cases) {
        if (text == c.raw)
            return c.value;
    }
    return std::nullopt;
}

ElementEntityConcreteType concreteType(ElementEntityType type)
{
    using namespace ElementEntityTypeDetail;
    switch (type) {
    case ElementEntityType::anchor:
        return { "AnchorPaginationEntity", &decodeEntity<AnchorPaginationEntity> };
    case ElementEntityType::bookmark:
        return { "BookmarkPaginationEntity", &decodeEntity<BookmarkPaginationEntity> };
    case ElementEntityType::expandable:
        return { "ExpandableContentPaginationEntity", &decodeEntity<ExpandableContentPaginationEntity> };
    case ElementEntityType::highlight:
        return { "HighlightPaginationEntity", &decodeEntity<HighlightPaginationEntity> };
    case ElementEntityType::media:
        return { "MediaElementPaginationEntity", &decodeEntity<MediaElementPaginationEntity> };
    case ElementEntityType::history:
        return { "HistoryPaginationEntity", &decodeEntity<HistoryPaginationEntity> };
    }
    return { "HighlightPaginationEntity", &decodeEntity<HighlightPaginationEntity> };
}
