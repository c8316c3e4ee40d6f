#include "BookEntity.h"

#include "BECharacterSet.h"
#include "BEProtocolCacheItem.h"
#include "BookEPUBLocalizedString.h"
#include "BookEPUBLog.h"
#include "ChapterEntity.h"
#include "DocumentEntityType.h"
#include "OsUUID.h"
#include "PhysicalPageEntity.h"

std::shared_ptr<BookEntity> BookEntity::create(Properties properties)
{
    return std::shared_ptr<BookEntity>(new BookEntity(std::move(properties)));
}

BookEntity::BookEntity(Properties p)
    : m_assetID(std::move(p.assetID))
    , m_sessionID(OsUUID::random().uuidString())
    , m_storeFrontID(p.storeFrontID)
    , m_title(std::move(p.title))
    , m_author(std::move(p.author))
    , m_tocHref(std::move(p.tocHref))
    , m_linearDocuments(std::move(p.linearDocuments))
    , m_allDocuments(std::move(p.allDocuments))
    , m_firstDocumentOrdinal(p.firstDocumentOrdinal)
    , m_path(std::move(p.path))
    , m_collectionType(p.collectionType)
    , m_baseURL(std::move(p.baseURL))
    , m_spineIndexInPackage(p.spineIndexInPackage)
    , m_pageProgressionDirection(p.pageProgressionDirection)
    , m_scrollModeOrientation(p.scrollModeOrientation)
    , m_fixedLayoutSize(p.fixedLayoutSize)
    , m_obeyPageBreaks(p.obeyPageBreaks)
    , m_shouldAllowRemoteInspection(p.shouldAllowRemoteInspection)
    , m_respectImageSizeClassIsPrefix(p.respectImageSizeClassIsPrefix)
    , m_shouldDisableOptimizeSpeed(p.shouldDisableOptimizeSpeed)
    , m_respectImageSizeClass(std::move(p.respectImageSizeClass))
    , m_bookLanguage(std::move(p.bookLanguage))
    , m_sample(p.sample)
    , m_suppressTOC(p.suppressTOC)
    , m_physicalPages(std::move(p.physicalPages))
    , m_preordered(p.preordered)
    , m_showOriginalFontOption(p.showOriginalFontOption)
    , m_chapters(std::move(p.chapters))
    , m_bookDatabaseKey(std::move(p.bookDatabaseKey))
{
    // Chapters are filed under their document href: every entry of one
    // document, with or without a fragment, shares one key.
    for (auto const& chapter : m_chapters) {
        std::string_view href = chapter->href();
        size_t start = 0;
        while (start < href.size() && href[start] == '#')
            ++start;
        // An href without any piece (empty, or only "#") is its own key.
        std::string key(href);
        if (start < href.size())
            key = std::string(href.substr(start, href.find('#', start) - start));
        m_chaptersByHref[key].push_back(chapter);
    }
    for (auto const& document : m_allDocuments) {
        m_allDocumentsByOrdinal[document->ordinal()] = document;
        m_allDocumentsByHref[document->href()] = document;
    }
    for (auto const& document : m_linearDocuments)
        m_documentsByManifestID[document->manifestId()] = document;
}

std::string BookEntity::titleOrSampleTitle() const
{
    if (m_sample)
        return bookEPUBLocalizedString("Sample", "Sample Book Title Header Label");
    return m_title;
}

std::optional<std::string> BookEntity::versionNumberHumanReadable() const
{
    BookEPUBLog().error("BookEntity Version number is not loaded currently.");
    return std::nullopt;
}

std::shared_ptr<DocumentEntityType> BookEntity::documentFor(int64_t ordinal) const
{
    auto it = m_allDocumentsByOrdinal.find(ordinal);
    return it == m_allDocumentsByOrdinal.end() ? nullptr : it->second;
}

std::shared_ptr<DocumentEntityType> BookEntity::documentFor(std::string const& href) const
{
    auto it = m_allDocumentsByHref.find(href);
    return it == m_allDocumentsByHref.end() ? nullptr : it->second;
}

std::shared_ptr<DocumentEntityType> BookEntity::documentWith(std::string const& manifestId) const
{
    auto it = m_documentsByManifestID.find(manifestId);
    return it == m_documentsByManifestID.end() ? nullptr : it->second;
}

std::optional<OsURL> BookEntity::urlForDocumentEntity(DocumentEntityType const& document) const
{
    auto encoded = be_addingPercentEncoding(document.href(), be_allowedURLPathCharacterSet());
    if (!encoded || encoded->empty()) {
        BookEPUBLog().error("Failed to encode document href {}", OsPrivate(document.href()));
        return std::nullopt;
    }
    return OsURL::parse(*encoded, m_baseURL);
}

std::optional<OsURL> BookEntity::urlForHref(std::string const& href) const
{
    auto document = documentFor(href);
    if (!document)
        return std::nullopt;
    return urlForDocumentEntity(*document);
}

bool BookEntity::isFixedLayout() const
{
    return m_collectionType == BookType::fixedLayout || m_collectionType == BookType::pdf;
}
