#include "AnchorPaginationEntity.h"

std::shared_ptr<AnchorPaginationEntity> AnchorPaginationEntity::create(std::string name, DocumentRelativeRect rect)
{
    return create(std::move(name), std::vector<DocumentRelativeRect> { std::move(rect) }, {});
}

std::shared_ptr<AnchorPaginationEntity> AnchorPaginationEntity::create(std::string uniqueIdentifier, std::vector<DocumentRelativeRect> rects,
    std::set<int64_t> pageOffsets)
{
    return std::shared_ptr<AnchorPaginationEntity>(new AnchorPaginationEntity(std::move(uniqueIdentifier), std::move(rects), std::move(pageOffsets)));
}

OsResult<std::shared_ptr<AnchorPaginationEntity>> AnchorPaginationEntity::decode(OsDecoder& decoder)
{
    return decodeAs<AnchorPaginationEntity>(decoder);
}
