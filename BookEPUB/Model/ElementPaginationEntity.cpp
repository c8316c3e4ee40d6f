#include "ElementPaginationEntity.h"

#include "CFI.h"
#include "OsLog.h"

ElementPaginationEntity::ElementPaginationEntity(std::string uniqueIdentifier, std::vector<DocumentRelativeRect> rects,
    std::set<int64_t> pageOffsets)
    : m_uniqueIdentifier(std::move(uniqueIdentifier))
    , m_rects(std::move(rects))
    , m_pageOffsets(std::move(pageOffsets))
{
}

DocumentRelativeRect ElementPaginationEntity::boundingRect() const
{
    if (auto rect = DocumentRelativeRect::unionOf(m_rects))
        return *rect;
    OS_ASSERT_NONFATAL(false, "element entity has no rectangles or rectangles of several documents");
    return { m_rects.empty() ? DocumentEntityID(-1) : m_rects.front().base, OsRectNull };
}

void ElementPaginationEntity::encode(OsEncoder& encoder) const
{
    auto container = encoder.container();
    container.encode(m_uniqueIdentifier, "uniqueIdentifier");
    container.encode(m_rects, "rects");
    container.encode(std::vector<int64_t>(m_pageOffsets.begin(), m_pageOffsets.end()), "pageOffsets");
}

OsResult<ElementPaginationEntity::Fields> ElementPaginationEntity::decodeFields(OsDecoder& decoder)
{
    auto container = TRY(decoder.container());
    Fields fields;
    fields.uniqueIdentifier = TRY(container.decode<std::string>("uniqueIdentifier"));
    fields.rects = TRY(container.decode<std::vector<DocumentRelativeRect>>("rects"));
    auto offsets = TRY(container.decode<std::vector<int64_t>>("pageOffsets"));
    fields.pageOffsets = std::set<int64_t>(offsets.begin(), offsets.end());
    // The bounding rectangle (and every page look-up built on it) needs at
    // least one rectangle, all in one document; a stored entity without them
    // is corrupt rather than something to place on pages.
    if (!DocumentRelativeRect::unionOf(fields.rects)) {
        auto rects = TRY(container.superDecoder("rects"));
        return rects.dataCorruptedError("an element needs at least one rectangle, all in one document");
    }
    return fields;
}

std::string ElementPaginationEntity::description() const
{
    std::string text = "\n<" + className() + ">\n    uniqueIdentifier = ";
    appendRedactedCFI(text, m_uniqueIdentifier);
    text += "\n    rects = " + ElementListText(m_rects, [](auto const& rect) { return rect.description(); });
    text += "\n    boundingRect = " + boundingRect().description();
    text += "\n    pageOffsets = " + ElementListText(m_pageOffsets, [](int64_t offset) { return std::to_string(offset); });
    text += "\n    entityType = ";
    appendRedactedCFI(text, rawValueOf(entityType()));
    return text;
}
