#include "ElementPaginationEntityReference.h"

#include "ElementPaginationEntity.h"
#include "OsLog.h"

ElementPaginationEntityReference::ElementPaginationEntityReference(std::vector<DocumentRelativeRect> rects,
    int64_t pageOffset, std::shared_ptr<ElementEntity> entity)
    : m_rects(std::move(rects))
    , m_pageOffset(pageOffset)
    , m_entity(std::move(entity))
{
}

DocumentRelativeRect ElementPaginationEntityReference::boundingRect() const
{
    if (auto rect = DocumentRelativeRect::unionOf(m_rects))
        return *rect;
    OS_ASSERT_NONFATAL(false, "element reference has no rectangles or rectangles of several documents");
    return { m_rects.empty() ? DocumentEntityID(-1) : m_rects.front().base, OsRectNull };
}

std::string ElementPaginationEntityReference::description() const
{
    std::string text = "\n<" + className() + ">\n    rects = ";
    text += ElementListText(m_rects, [](auto const& rect) { return OsStringFromRect(rect.value); });
    text += "\n    pageOffset = " + std::to_string(m_pageOffset);
    text += "\n    entity = " + m_entity->description();
    return text;
}
