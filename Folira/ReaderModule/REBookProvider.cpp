#include "REBookProvider.h"

#include "BEProtocolCacheItem.h"
#include "BookEntity.h"
#include "ChapterEntity.h"
#include "DocumentEntity.h"
#include "OsLog.h"
#include "PLBookInfo.h"
#include "PLBookInfoCacheItem.h"
#include "PhysicalPageEntity.h"
#include "RDDocument.h"
#include "RDLocation.h"

#include <algorithm>

namespace REBookProviderDetail {

OsLog const& providerLog()
{
    static OsLog const instance("com.kestrane.Folira", "BookProvider");
    return instance;
}

bool isRightToLeft(PLBookInfo const& book)
{
    return book.stringForKey("pageProgressionDirection") == "rtl";
}

// A book without an explicit scroll direction scrolls vertically, unless it
// has no language to lay out by and progresses right to left; then the pages
// run sideways like its spreads.
ScrollModeOrientation scrollModeOrientation(PLBookInfo const& book)
{
    auto direction = book.optionalStringForKey("scrollDirection");
    if (direction == "horizontal")
        return ScrollModeOrientation::horizontal;
    if (direction && *direction != "default")
        return ScrollModeOrientation::vertical;
    bool languageFlowsHorizontally = !book.stringForKey("bookLanguage").empty();
    if (!languageFlowsHorizontally && isRightToLeft(book))
        return ScrollModeOrientation::horizontal;
    return ScrollModeOrientation::vertical;
}


std::optional<uint64_t> storeFrontID(PLBookInfo const& book)
{
    auto value = book.valueForKey("storeFrontId");
    if (!value.isNumber())
        return std::nullopt;
    return value.unsignedValue();
}

BookType collectionType(PLBookInfo const& book)
{
    constexpr int64_t pdfContentType = 2;
    if (book.contentType() == pdfContentType)
        return BookType::pdf;
    return book.isFixedLayout() ? BookType::fixedLayout : BookType::reflowable;
}

std::optional<OsSize> fixedLayoutSize(PLBookInfo& book)
{
    if (!book.isFixedLayout())
        return std::nullopt;
    for (auto& document : book.sortedDocuments()) {
        if (document->fixedLayoutWidth() > 0 && document->fixedLayoutHeight() > 0)
            return OsSize { document->fixedLayoutWidth(), document->fixedLayoutHeight() };
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<OsManagedObject>> inTableOrder(std::vector<std::shared_ptr<OsManagedObject>> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
        [](auto const& a, auto const& b) { return a->integerForKey("absoluteOrder") < b->integerForKey("absoluteOrder"); });
    return entries;
}

}

OsResult<std::shared_ptr<BookEntity>> REBookProvider::bookEntity(PLBookInfo& book)
{
    using namespace REBookProviderDetail;
    auto assetID = book.assetID();
    auto path = book.bookBundlePath();
    if (assetID.empty() || !path || path->empty()) {
        // A record in this state cannot be served or paginated; the caller
        // reports it and the app goes on.
        providerLog().error("Refusing to open a book record without asset identifier or book folder");
        return OsError(REBookProviderErrorDomain, int64_t(REBookProviderError::MissingAssetID), "Cannot open a book without assetID.");
    }

    BookEntity::Properties properties;
    properties.assetID = assetID;
    properties.storeFrontID = storeFrontID(book);
    properties.title = book.bookTitle().value_or("");
    properties.author = book.bookAuthor().value_or("");
    properties.tocHref = book.tocPageHref();
    for (auto& document : book.linearDocuments())
        properties.linearDocuments.push_back(documentEntity(*document));
    for (auto& document : book.sortedDocuments())
        properties.allDocuments.push_back(documentEntity(*document));
    auto first = book.firstDocumentLocation();
    properties.firstDocumentOrdinal = first ? first->ordinal() : 0;
    properties.path = *path;
    properties.collectionType = collectionType(book);
    if (auto baseURL = OsURL::parse(book.baseURLString()))
        properties.baseURL = *baseURL;
    properties.spineIndexInPackage = uint64_t(std::max<int64_t>(0, book.integerForKey("spineIndexInPackage")));
    properties.pageProgressionDirection = isRightToLeft(book) ? PageProgressDirection::rightToLeft : PageProgressDirection::leftToRight;
    properties.scrollModeOrientation = scrollModeOrientation(book);
    properties.fixedLayoutSize = fixedLayoutSize(book);
    properties.obeyPageBreaks = book.obeyPageBreaks();
    // Development tools may inspect the book's web views.
    properties.shouldAllowRemoteInspection = true;
    properties.respectImageSizeClassIsPrefix = book.boolForKey("respectImageSizeClassIsPrefix");
    properties.shouldDisableOptimizeSpeed = PLBookInfoShouldDisableOptimizeSpeed(book);
    properties.respectImageSizeClass = book.optionalStringForKey("respectImageSizeClass");
    properties.bookLanguage = book.optionalStringForKey("bookLanguage").value_or("");
    properties.sample = book.boolForKey("sampleContent");
    properties.suppressTOC = book.suppressTOC();
    properties.physicalPages = physicalPageEntities(book);
    properties.preordered = false;
    properties.showOriginalFontOption = book.hasBuiltInFonts();
    properties.chapters = chapterEntities(book);
    properties.versionNumberHumanReadable = std::nullopt;
    properties.bookDatabaseKey = book.databaseKey();

    auto entity = BookEntity::create(std::move(properties));
    // The book scheme serves the book's files from what the record knows of
    // them: its folder, its identifiers and each document's type and size.
    entity->setProtocolCacheItem(PLBookInfoCacheItem(book));
    return entity;
}

std::shared_ptr<DocumentEntity> REBookProvider::documentEntity(RDDocument const& document)
{
    return DocumentEntity::create(document.href(), document.documentOrdinal(), document.nonlinearElement(), document.manifestId(),
        document.integerForKey("fileSize"), document.mime());
}

ChapterEntityList REBookProvider::chapterEntities(PLBookInfo const& book)
{
    ChapterEntityList chapters;
    for (auto& entry : REBookProviderDetail::inTableOrder(book.objectsForKey("chapters"))) {
        chapters.push_back(ChapterEntity::create(entry->stringForKey("href"), entry->stringForKey("name"),
            entry->integerForKey("indentationLevel"), entry->integerForKey("absoluteOrder")));
    }
    return chapters;
}

std::vector<std::shared_ptr<PhysicalPageEntity>> REBookProvider::physicalPageEntities(PLBookInfo const& book)
{
    std::vector<std::shared_ptr<PhysicalPageEntity>> pages;
    for (auto& page : book.physicalPageMap().value_or(std::vector<OsDictionary> {}))
        pages.push_back(PhysicalPageEntity::create(page["href"].stringValue(), page["name"].stringValue()));
    return pages;
}
