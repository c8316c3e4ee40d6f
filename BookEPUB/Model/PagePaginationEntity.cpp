#include "PagePaginationEntity.h"

#include "CFI.h"
#include "ElementPaginationEntity.h"
#include "OsCodable.h"

std::shared_ptr<PagePaginationEntity> PagePaginationEntity::create(int64_t pageOffset, DocumentRelativeRect pageRect,
    ReferenceList<HighlightPaginationEntityReference> highlightPaginationEntityReferences,
    ReferenceList<BookmarkPaginationEntityReference> bookmarkEntityReferences,
    ReferenceList<AnchorPaginationEntityReference> anchorEntityReferences,
    ReferenceList<MediaElementPaginationEntityReference> mediaEntityReferences,
    ReferenceList<ExpandableContentPaginationEntityReference> expandableEntityReferences,
    ReferenceList<HistoryPaginationEntityReference> historyEntityReferences,
    std::optional<std::string> firstPhysicalPageName, std::optional<std::string> lastPhysicalPageName)
{
    auto page = std::shared_ptr<PagePaginationEntity>(new PagePaginationEntity(pageOffset, std::move(pageRect)));
    page->m_highlightPaginationEntityReferences = std::move(highlightPaginationEntityReferences);
    page->m_bookmarkEntityReferences = std::move(bookmarkEntityReferences);
    page->m_anchorEntityReferences = std::move(anchorEntityReferences);
    page->m_mediaEntityReferences = std::move(mediaEntityReferences);
    page->m_expandableEntityReferences = std::move(expandableEntityReferences);
    page->m_historyEntityReferences = std::move(historyEntityReferences);
    page->m_firstPhysicalPageName = std::move(firstPhysicalPageName);
    page->m_lastPhysicalPageName = std::move(lastPhysicalPageName);
    return page;
}

PagePaginationEntity::PagePaginationEntity(int64_t pageOffset, DocumentRelativeRect pageRect)
    : m_pageOffset(pageOffset)
    , m_pageRect(std::move(pageRect))
{
}

void PagePaginationEntity::encode(OsEncoder& encoder) const
{
    auto container = encoder.container();
    container.encode(m_pageOffset, "pageOffset");
    container.encode(m_pageRect, "pageRect");
    container.encodeIfPresent(m_firstPhysicalPageName, "firstPhysicalPageName");
    container.encodeIfPresent(m_lastPhysicalPageName, "lastPhysicalPageName");
}

OsResult<std::shared_ptr<PagePaginationEntity>> PagePaginationEntity::decode(OsDecoder& decoder)
{
    auto container = TRY(decoder.container());
    int64_t pageOffset = TRY(container.decode<int64_t>("pageOffset"));
    auto pageRect = TRY(container.decode<DocumentRelativeRect>("pageRect"));
    auto first = TRY(container.decodeIfPresent<std::string>("firstPhysicalPageName"));
    auto last = TRY(container.decodeIfPresent<std::string>("lastPhysicalPageName"));
    return create(pageOffset, std::move(pageRect), {}, {}, {}, {}, {}, {}, std::move(first), std::move(last));
}

void PagePaginationEntity::addPhysicalPageName(std::string name)
{
    if (!m_firstPhysicalPageName)
        m_firstPhysicalPageName = std::move(name);
    else
        m_lastPhysicalPageName = std::move(name);
}

std::optional<std::string> PagePaginationEntity::latestPhysicalPageName() const
{
    return m_lastPhysicalPageName ? m_lastPhysicalPageName : m_firstPhysicalPageName;
}

std::string PagePaginationEntity::describe(bool full) const
{
    auto list = [full](auto const& references) {
        if (!full)
            return std::to_string(references.size());
        return ElementListText(references, [](auto const& reference) { return reference->description(); });
    };
    std::string text = "<PagePaginationEntity>\n    pageOffset = " + std::to_string(m_pageOffset);
    text += "\n    pageRect = " + m_pageRect.description();
    text += "\n    highlightPaginationEntityReferences = " + list(m_highlightPaginationEntityReferences);
    text += "\n    bookmarkEntitiesReferences = " + list(m_bookmarkEntityReferences);
    text += "\n    anchorEntityReferences = " + list(m_anchorEntityReferences);
    text += "\n    mediaEntityReferences = " + list(m_mediaEntityReferences);
    text += "\n    expandableEntityReferences = " + list(m_expandableEntityReferences);
    text += "\n    historyEntityReferences = " + list(m_historyEntityReferences);
    text += "\n    firstPhysicalPageName = ";
    if (m_firstPhysicalPageName)
        appendRedactedCFI(text, *m_firstPhysicalPageName);
    else
        text += "(null)";
    return text;
}

std::string PagePaginationEntity::description() const
{
    return describe(false);
}

std::string PagePaginationEntity::debugDescription() const
{
    return describe(true);
}
