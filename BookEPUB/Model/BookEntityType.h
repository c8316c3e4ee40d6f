#pragma once

#include "BookType.h"
#include "OsGeometry.h"
#include "OsURL.h"
#include "PageProgressDirection.h"
#include "ScrollModeOrientation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class BEProtocolCacheItem;
class ChapterEntity;
class DocumentEntityType;
class PhysicalPageEntity;

using DocumentEntityList = std::vector<std::shared_ptr<DocumentEntityType>>;
using ChapterEntityList = std::vector<std::shared_ptr<ChapterEntity>>;

// The open book as every engine component holds it.
class BookEntityType {
public:
    virtual ~BookEntityType() = default;

    virtual std::string const& assetID() const = 0;
    virtual std::string const& sessionID() const = 0;
    virtual std::optional<uint64_t> storeFrontID() const = 0;
    virtual std::string const& title() const = 0;
    virtual std::string titleOrSampleTitle() const = 0;
    virtual std::string const& author() const = 0;
    virtual std::optional<std::string> const& tocHref() const = 0;
    virtual DocumentEntityList const& documents() const = 0;
    virtual DocumentEntityList const& linearDocuments() const = 0;
    virtual DocumentEntityList const& allDocuments() const = 0;
    virtual int64_t firstDocumentOrdinal() const = 0;
    virtual std::string const& path() const = 0;
    virtual BookType collectionType() const = 0;
    virtual OsURL const& baseURL() const = 0;
    virtual uint64_t spineIndexInPackage() const = 0;
    virtual PageProgressDirection pageProgressionDirection() const = 0;
    virtual ScrollModeOrientation scrollModeOrientation() const = 0;
    virtual std::optional<OsSize> fixedLayoutSize() const = 0;
    virtual bool obeyPageBreaks() const = 0;
    virtual bool shouldAllowRemoteInspection() const = 0;
    virtual bool respectImageSizeClassIsPrefix() const = 0;
    virtual bool shouldDisableOptimizeSpeed() const = 0;
    virtual std::optional<std::string> const& respectImageSizeClass() const = 0;
    virtual std::string const& bookLanguage() const = 0;
    virtual bool sample() const = 0;
    virtual bool suppressTOC() const = 0;
    virtual bool preordered() const = 0;
    virtual void setPreordered(bool) = 0;
    virtual bool showOriginalFontOption() const = 0;
    virtual ChapterEntityList const& chapters() const = 0;
    virtual std::unordered_map<std::string, ChapterEntityList> const& chaptersByHref() const = 0;
    virtual std::shared_ptr<BEProtocolCacheItem> protocolCacheItem() const = 0;
    virtual void setProtocolCacheItem(std::shared_ptr<BEProtocolCacheItem>) = 0;
    virtual std::vector<std::shared_ptr<PhysicalPageEntity>> const& physicalPages() const = 0;
    virtual bool hasPhysicalPages() const = 0;
    virtual std::optional<std::string> versionNumberHumanReadable() const = 0;
    virtual std::optional<std::string> const& bookDatabaseKey() const = 0;
    // Look-ups: by ordinal and by exact href among all documents, by manifest
    // identifier among the linear ones.
    virtual std::shared_ptr<DocumentEntityType> documentFor(int64_t ordinal) const = 0;
    virtual std::shared_ptr<DocumentEntityType> documentFor(std::string const& href) const = 0;
    virtual std::shared_ptr<DocumentEntityType> documentWith(std::string const& manifestId) const = 0;
    virtual std::optional<OsURL> urlForDocumentEntity(DocumentEntityType const&) const = 0;
    virtual std::optional<OsURL> urlForHref(std::string const& href) const = 0;
    virtual bool isFixedLayout() const = 0;

    // `documents` sorted by ordinal (stable); sorted anew on every call.
    DocumentEntityList sortedDocuments() const;
    // Position in sortedDocuments() of the first document with the ordinal.
    std::optional<int64_t> documentIndexForOrdinal(int64_t ordinal) const;
    // Ordinal of the document at that position of sortedDocuments(); nothing
    // for a position outside it (negative ones included).
    std::optional<int64_t> documentOrdinalForIndex(int64_t index) const;
    // Whether the href (leading slashes removed) or the URL's path (its
    // leading slash removed) is the table-of-contents href.
    bool hrefReferencesTableOfContents(std::string_view href) const;
    bool urlReferencesTableOfContents(OsURL const&) const;
    // Whether the href's document (fragment dropped) is outside the spine or
    // not linear; false when the book has no such document.
    bool hrefReferencesNonLinearDocument(std::string_view href) const;
    bool urlReferencesNonLinearDocument(OsURL const&) const;
};
