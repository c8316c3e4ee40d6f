#include "MediaElementPaginationEntity.h"

std::shared_ptr<MediaElementPaginationEntity> MediaElementPaginationEntity::create(std::string name, DocumentRelativeRect rect)
{
    return create(std::move(name), std::vector<DocumentRelativeRect> { std::move(rect) }, {});
}

std::shared_ptr<MediaElementPaginationEntity> MediaElementPaginationEntity::create(std::string uniqueIdentifier, std::vector<DocumentRelativeRect> rects,
    std::set<int64_t> pageOffsets)
{
    return std::shared_ptr<MediaElementPaginationEntity>(new MediaElementPaginationEntity(std::move(uniqueIdentifier), std::move(rects), std::move(pageOffsets)));
}

OsResult<std::shared_ptr<MediaElementPaginationEntity>> MediaElementPaginationEntity::decode(OsDecoder& decoder)
{
    return decodeAs<MediaElementPaginationEntity>(decoder);
}
