#include "ChapterPaginationEntity.h"

#include "CFI.h"
#include "OsCodable.h"
#include "OsLog.h"

#include <cstdint>

std::shared_ptr<ChapterPaginationEntity> ChapterPaginationEntity::create(std::string name, PageLocation firstLocation,
    int64_t indentationLevel, int64_t absoluteOrder)
{
    constexpr int64_t notFound = INT64_MAX;
    if (firstLocation.documentOrdinal == notFound || firstLocation.pageOffset == notFound)
        OS_FATAL("ChapterPaginationEntity made with a location that was not found: " + firstLocation.description());
    return std::shared_ptr<ChapterPaginationEntity>(
        new ChapterPaginationEntity(std::move(name), firstLocation, indentationLevel, absoluteOrder));
}

ChapterPaginationEntity::ChapterPaginationEntity(std::string name, PageLocation firstLocation, int64_t indentationLevel,
    int64_t absoluteOrder)
    : m_name(std::move(name))
    , m_firstLocation(firstLocation)
    , m_indentationLevel(indentationLevel)
    , m_absoluteOrder(absoluteOrder)
{
}

void ChapterPaginationEntity::encode(OsEncoder& encoder) const
{
    auto container = encoder.container();
    container.encode(m_name, "name");
    container.encode(m_firstLocation, "firstLocation");
    container.encode(m_indentationLevel, "indentationLevel");
    container.encode(m_absoluteOrder, "absoluteOrder");
}

OsResult<std::shared_ptr<ChapterPaginationEntity>> ChapterPaginationEntity::decode(OsDecoder& decoder)
{
    auto container = TRY(decoder.container());
    auto name = TRY(container.decode<std::string>("name"));
    auto firstLocation = TRY(container.decode<PageLocation>("firstLocation"));
    int64_t indentationLevel = TRY(container.decode<int64_t>("indentationLevel"));
    int64_t absoluteOrder = TRY(container.decode<int64_t>("absoluteOrder"));
    return std::shared_ptr<ChapterPaginationEntity>(
        new ChapterPaginationEntity(std::move(name), firstLocation, indentationLevel, absoluteOrder));
}

std::string ChapterPaginationEntity::description() const
{
    std::string text = "<ChapterPaginationEntity>\n    name = ";
    appendRedactedCFI(text, m_name);
    text += "\n    firstLocation = " + m_firstLocation.description();
    text += "\n    indentationLevel = " + std::to_string(m_indentationLevel);
    text += "\n    absoluteOrder = " + std::to_string(m_absoluteOrder);
    return text;
}
