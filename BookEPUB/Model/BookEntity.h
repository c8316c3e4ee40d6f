#pragma once

#include "BookEntityType.h"
#include "OsObject.h"

#include <memory>

// The reader engine's open book: built once per opening by the book provider
// and held by every engine component as a BookEntityType. Only `preordered`
// and `protocolCacheItem` change after construction.
class BookEntity : public OsObject, public BookEntityType {
public:
    // The initialiser's arguments, in their order. versionNumberHumanReadable
    // is accepted and discarded.
    struct Properties {
        std::string assetID;
        std::optional<uint64_t> storeFrontID;
        std::string title;
        std::string author;
        std::optional<std::string> tocHref;
        DocumentEntityList linearDocuments;
        DocumentEntityList allDocuments;
        int64_t firstDocumentOrdinal { 0 };
        std::string path;
        BookType collectionType { BookType::reflowable };
        OsURL baseURL;
        uint64_t spineIndexInPackage { 0 };
        PageProgressDirection pageProgressionDirection { PageProgressDirection::leftToRight };
        ScrollModeOrientation scrollModeOrientation { ScrollModeOrientation::vertical };
        std::optional<OsSize> fixedLayoutSize;
        bool obeyPageBreaks { false };
        bool shouldAllowRemoteInspection { false };
        bool respectImageSizeClassIsPrefix { false };
        bool shouldDisableOptimizeSpeed { false };
        std::optional<std::string> respectImageSizeClass;
        std::string bookLanguage;
        bool sample { false };
        bool suppressTOC { false };
        std::vector<std::shared_ptr<PhysicalPageEntity>> physicalPages;
        bool preordered { false };
        bool showOriginalFontOption { false };
        ChapterEntityList chapters;
        std::optional<std::string> versionNumberHumanReadable;
        std::optional<std::string> bookDatabaseKey;
    };

    // Never fails. Gives the opening a new session identifier (the text form
    // of a random UUID) and builds the look-up maps.
    static std::shared_ptr<BookEntity> create(Properties);

    std::string const& assetID() const override { return m_assetID; }
    std::string const& sessionID() const override { return m_sessionID; }
    std::optional<uint64_t> storeFrontID() const override { return m_storeFrontID; }
    std::string const& title() const override { return m_title; }
    // For a sample, the localized "Sample" title; else the title.
    std::string titleOrSampleTitle() const override;
    std::string const& author() const override { return m_author; }
    std::optional<std::string> const& tocHref() const override { return m_tocHref; }
    DocumentEntityList const& documents() const override { return m_linearDocuments; }
    DocumentEntityList const& linearDocuments() const override { return m_linearDocuments; }
    DocumentEntityList const& allDocuments() const override { return m_allDocuments; }
    int64_t firstDocumentOrdinal() const override { return m_firstDocumentOrdinal; }
    std::string const& path() const override { return m_path; }
    BookType collectionType() const override { return m_collectionType; }
    OsURL const& baseURL() const override { return m_baseURL; }
    uint64_t spineIndexInPackage() const override { return m_spineIndexInPackage; }
    PageProgressDirection pageProgressionDirection() const override { return m_pageProgressionDirection; }
    ScrollModeOrientation scrollModeOrientation() const override { return m_scrollModeOrientation; }
    std::optional<OsSize> fixedLayoutSize() const override { return m_fixedLayoutSize; }
    bool obeyPageBreaks() const override { return m_obeyPageBreaks; }
    bool shouldAllowRemoteInspection() const override { return m_shouldAllowRemoteInspection; }
    bool respectImageSizeClassIsPrefix() const override { return m_respectImageSizeClassIsPrefix; }
    bool shouldDisableOptimizeSpeed() const override { return m_shouldDisableOptimizeSpeed; }
    std::optional<std::string> const& respectImageSizeClass() const override { return m_respectImageSizeClass; }
    std::string const& bookLanguage() const override { return m_bookLanguage; }
    bool sample() const override { return m_sample; }
    bool suppressTOC() const override { return m_suppressTOC; }
    bool preordered() const override { return m_preordered; }
    void setPreordered(bool preordered) override { m_preordered = preordered; }
    bool showOriginalFontOption() const override { return m_showOriginalFontOption; }
    ChapterEntityList const& chapters() const override { return m_chapters; }
    std::unordered_map<std::string, ChapterEntityList> const& chaptersByHref() const override { return m_chaptersByHref; }
    std::shared_ptr<BEProtocolCacheItem> protocolCacheItem() const override { return m_protocolCacheItem; }
    void setProtocolCacheItem(std::shared_ptr<BEProtocolCacheItem> item) override { m_protocolCacheItem = std::move(item); }
    std::vector<std::shared_ptr<PhysicalPageEntity>> const& physicalPages() const override { return m_physicalPages; }
    bool hasPhysicalPages() const override { return !m_physicalPages.empty(); }
    // Always nothing; every read logs that the version number is not loaded.
    std::optional<std::string> versionNumberHumanReadable() const override;
    std::optional<std::string> const& bookDatabaseKey() const override { return m_bookDatabaseKey; }

    std::shared_ptr<DocumentEntityType> documentFor(int64_t ordinal) const override;
    std::shared_ptr<DocumentEntityType> documentFor(std::string const& href) const override;
    std::shared_ptr<DocumentEntityType> documentWith(std::string const& manifestId) const override;
    // The href percent-encoded (be_allowedURLPathCharacterSet) and resolved
    // against the base URL. An href that cannot be encoded is logged.
    std::optional<OsURL> urlForDocumentEntity(DocumentEntityType const&) const override;
    std::optional<OsURL> urlForHref(std::string const& href) const override;
    // Fixed layout and PDF books.
    bool isFixedLayout() const override;

protected:
    explicit BookEntity(Properties);

private:
    std::string m_assetID;
    std::string m_sessionID;
    std::optional<uint64_t> m_storeFrontID;
    std::string m_title;
    std::string m_author;
    std::optional<std::string> m_tocHref;
    DocumentEntityList m_linearDocuments;
    DocumentEntityList m_allDocuments;
    int64_t m_firstDocumentOrdinal;
    std::string m_path;
    BookType m_collectionType;
    OsURL m_baseURL;
    uint64_t m_spineIndexInPackage;
    PageProgressDirection m_pageProgressionDirection;
    ScrollModeOrientation m_scrollModeOrientation;
    std::optional<OsSize> m_fixedLayoutSize;
    bool m_obeyPageBreaks;
    bool m_shouldAllowRemoteInspection;
    bool m_respectImageSizeClassIsPrefix;
    bool m_shouldDisableOptimizeSpeed;
    std::optional<std::string> m_respectImageSizeClass;
    std::string m_bookLanguage;
    bool m_sample;
    bool m_suppressTOC;
    std::vector<std::shared_ptr<PhysicalPageEntity>> m_physicalPages;
    bool m_preordered;
    bool m_showOriginalFontOption;
    ChapterEntityList m_chapters;
    std::unordered_map<std::string, ChapterEntityList> m_chaptersByHref;
    std::optional<std::string> m_bookDatabaseKey;
    std::shared_ptr<BEProtocolCacheItem> m_protocolCacheItem;
    std::unordered_map<int64_t, std::shared_ptr<DocumentEntityType>> m_allDocumentsByOrdinal;
    std::unordered_map<std::string, std::shared_ptr<DocumentEntityType>> m_allDocumentsByHref;
    std::unordered_map<std::string, std::shared_ptr<DocumentEntityType>> m_documentsByManifestID;
};
