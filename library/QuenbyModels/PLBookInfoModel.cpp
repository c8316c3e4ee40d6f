#include "PLBookInfoModel.h"

#include "OsAttributeDescription.h"
#include "OsEntityDescription.h"
#include "OsManagedObjectModel.h"
#include "OsRelationshipDescription.h"
#include "PLBookInfo.h"
#include "RDDocument.h"
#include "RDMediaOverlayElement.h"

#include <mutex>

namespace PLBookInfoModelDetail {

using A = OsAttributeDescription;

void addNavigationAttributes(OsEntityDescription& entity, bool withType, char const* inverse)
{
    entity.addAttribute(A::integer32("absoluteOrder"));
    entity.addAttribute(A::string("baseHref"));
    entity.addAttribute(A::string("href"));
    entity.addAttribute(A::integer32("indentationLevel"));
    entity.addAttribute(A::string("name"));
    entity.addAttribute(A::string("htmlName"));
    // Every navigation kind keeps the node type: page-list nodes carry one too.
    (void)withType;
    entity.addAttribute(A::string("type"));
    entity.addRelationship(OsRelationshipDescription::toOne("bookInfo", "PLBookInfo", inverse).setDeleteRule(OsDeleteRule::Nullify));
}

void addPageCountAttributes(OsEntityDescription& entity)
{
    entity.addAttribute(A::string("bookDatabaseKey").setIndexed(true));
    entity.addAttribute(A::integer64("documentPageOffset"));
    entity.addAttribute(A::string("href"));
    entity.addAttribute(A::string("lookupKey").setIndexed(true));
    entity.addAttribute(A::string("name"));
    entity.addAttribute(A::integer64("pageNumber"));
    entity.addAttribute(A::string("paginationRevision"));
}

}

std::shared_ptr<OsManagedObjectModel> PLBookInfoModel::create()
{
    using namespace PLBookInfoModelDetail;
    auto model = OsManagedObjectModel::create("PLBookInfo-1");

    auto& book = model->addEntity("PLBookInfo");
    book.setManagedObjectClass<PLBookInfo>();
    for (auto name : { "plqAssetType" })
        book.addAttribute(A::string(name));
    book.addAttribute(A::string("databaseKey").setIndexed(true));
    for (auto name : { "bookUniqueId", "bookEpubId", "bookEpubIdWithUUIDScheme" })
        book.addAttribute(A::string(name));
    book.addAttribute(A::string("bookBundlePath").setIndexed(true));
    // Case-folded copies of the key and the path, kept on every save, so that
    // the case-insensitive look-ups use an index instead of folding each row.
    book.addAttribute(A::string("databaseKeyFolded").setIndexed(true));
    book.addAttribute(A::string("bookBundlePathFolded").setIndexed(true));
    for (auto name : { "bookContentSubpath", "bookAuthor", "bookTitle", "coverWritingModeString", "sortAuthor", "sortTitle",
             "bookLanguage", "genre" })
        book.addAttribute(A::string(name));
    book.addAttribute(A::date("dateAdded"));
    book.addAttribute(A::date("dateLastOpened"));
    for (auto name : { "dcTermsContributor", "dcTermsModified", "embeddedArtHref" })
        book.addAttribute(A::string(name));
    book.addAttribute(A::boolean("embeddedArtHrefRejected"));
    for (auto name : { "genericCoverTemplate", "tunoraArtHref", "tunoraArtChecksum", "tocPageHref", "tocIdCssRules" })
        book.addAttribute(A::string(name));
    book.addAttribute(A::boolean("tocIsVertical"));
    book.addAttribute(A::string("firstDocumentHref"));
    book.addAttribute(A::integer32("sortKey"));
    book.addAttribute(A::integer64("fileSize"));
    book.addAttribute(A::boolean("useGlobalContentStyle"));
    book.addAttribute(A::integer64("kestraneDisplayOptions"));
    for (auto name : { "fixedLayoutSpread", "fixedLayoutFlow", "pageProgressionDirection", "scrollDirection", "temporaryItemIdentifier",
             "endOfBookLocation", "endOfBookValidRange" })
        book.addAttribute(A::string(name));
    book.addAttribute(A::doubleAttribute("endOfBookConfidence"));
    book.addAttribute(A::string("endOfBookVersion"));
    book.addAttribute(A::boolean("explicitContent"));
    book.addAttribute(A::boolean("sampleContent"));
    book.addAttribute(A::string("storeId"));
    book.addAttribute(A::integer64("storeFrontId"));
    for (auto name : { "isNew", "isPasswordRequired", "isDownloading", "isPromisedAsset", "isProofingAsset", "deletedFlag", "isDirty",
             "hasComputedFixedLayoutSize" })
        book.addAttribute(A::boolean(name));
    book.addAttribute(A::string("mediaActiveClass"));
    book.addAttribute(A::string("respectImageSizeClass"));
    book.addAttribute(A::boolean("respectImageSizeClassIsPrefix"));
    for (auto name : { "persistentCachePath", "publisherName", "publisherLocation", "publisherYear", "readingDirection" })
        book.addAttribute(A::string(name));
    book.addAttribute(A::integer32("spineIndexInPackage"));
    for (auto name : { "parserVersion", "parserOPFPath", "parserNCXPath" })
        book.addAttribute(A::string(name));
    book.addAttribute(A::date("updateDate"));
    book.addAttribute(A::date("parseDate"));
    book.addRelationship(OsRelationshipDescription::toMany("chapters", "RDNavigationInfo", "bookInfo").setDeleteRule(OsDeleteRule::Nullify));
    book.addRelationship(OsRelationshipDescription::toMany("landmarks", "RDLandmarkInfo", "bookInfo").setDeleteRule(OsDeleteRule::Nullify));
    book.addRelationship(OsRelationshipDescription::toMany("physicalPages", "RDPhysicalPage", "bookInfo").setDeleteRule(OsDeleteRule::Nullify));
    book.addAttribute(A::doubleAttribute("downloadProgress"));
    book.addAttribute(A::integer32("contentType"));
    book.addAttribute(A::transformable("orthography"));

    auto& document = model->addEntity("RDDocument");
    document.setManagedObjectClass<RDDocument>();
    document.addAttribute(A::string("bookDatabaseKey").setIndexed(true));
    document.addAttribute(A::string("href"));
    for (auto name : { "mime", "compressionAlgorithm", "encryptionAlgorithm" })
        document.addAttribute(A::string(name));
    document.addAttribute(A::integer32("documentOrdinal"));
    document.addAttribute(A::integer64("fileSize"));
    for (auto name : { "hasTocElements", "hasLandmarkElements", "hasPhysicalElements", "nonlinearElement" })
        document.addAttribute(A::boolean(name));
    document.addAttribute(A::string("mediaOverlayHref"));
    document.addAttribute(A::boolean("mediaOverlayParsed"));
    for (auto name : { "fallbackId", "manifestId", "manifestProperties" })
        document.addAttribute(A::string(name));
    document.addAttribute(A::transformable("orthography"));
    document.addAttribute(A::boolean("isDuplicateSpineEntry"));
    document.addAttribute(A::doubleAttribute("fixedLayoutWidth"));
    document.addAttribute(A::doubleAttribute("fixedLayoutHeight"));

    addNavigationAttributes(model->addEntity("RDNavigationInfo"), false, "chapters");
    addNavigationAttributes(model->addEntity("RDLandmarkInfo"), true, "landmarks");
    addNavigationAttributes(model->addEntity("RDPhysicalPage"), false, "physicalPages");

    auto& overlay = model->addEntity("RDMediaOverlayElement");
    overlay.setManagedObjectClass<RDMediaOverlayElement>();
    overlay.addAttribute(A::doubleAttribute("audioStart"));
    overlay.addAttribute(A::string("audioHref"));
    overlay.addAttribute(A::doubleAttribute("audioEnd"));
    overlay.addAttribute(A::integer32("indentationLevel"));
    for (auto name : { "sequenceSource", "category", "elementId", "documentHref" })
        overlay.addAttribute(A::string(name));
    overlay.addAttribute(A::integer32("documentAbsoluteOrder"));
    overlay.addAttribute(A::string("bookDatabaseKey").setIndexed(true));

    auto& documentPageCount = model->addEntity("RDDocumentPageCount");
    documentPageCount.addAttribute(A::string("href"));
    documentPageCount.addAttribute(A::integer64("pageCount"));
    documentPageCount.addAttribute(A::integer64("pageNumber"));
    documentPageCount.addAttribute(A::integer32("documentOrdinal"));
    documentPageCount.addAttribute(A::string("lookupKey").setIndexed(true));
    documentPageCount.addAttribute(A::string("bookDatabaseKey").setIndexed(true));
    documentPageCount.addAttribute(A::string("paginationRevision"));
    documentPageCount.addAttribute(A::doubleAttribute("estimatedSizeWidth"));
    documentPageCount.addAttribute(A::doubleAttribute("estimatedSizeHeight"));

    for (auto name : { "RDChapterPageCount", "RDPhysicalPageCount", "RDLandmarkPageCount" })
        addPageCountAttributes(model->addEntity(name));

    auto& bookmarkPageCount = model->addEntity("RDBookmarkPageCount");
    bookmarkPageCount.addAttribute(A::string("annotationUuid"));
    bookmarkPageCount.addAttribute(A::string("lookupKey").setIndexed(true));
    bookmarkPageCount.addAttribute(A::integer64("pageNumber"));
    bookmarkPageCount.addAttribute(A::string("paginationRevision"));
    bookmarkPageCount.addAttribute(A::binaryData("annotationRectsData"));
    return model;
}

void PLBookInfoModel::registerModel()
{
    static std::once_flag once;
    std::call_once(once, [] { OsManagedObjectModel::registerModelNamed("PLBookInfo", [] { return PLBookInfoModel::create(); }); });
}
