#include "PLBookInfo.h"

#include "AssetEngineLibraryMgr.h"
#include "HXBookFormat.h"
#include "OsDispatch.h"
#include "QXJLibraryPlist.h"
#include "RDEpubCFILocation.h"
#include "OsFetchRequest.h"
#include "OsLog.h"
#include "OsUserDefaults.h"
#include "PLAnnotation.h"
#include "PLAnnotationLocation.h"
#include "PLAnnotationProvider.h"
#include "OsEntityDescription.h"
#include "OsManagedObjectContext.h"
#include "OsSortDescriptor.h"
#include "OsStoreText.h"
#include "PLContentPath.h"
#include "PLLogCategories.h"
#include "ZCEpubParsingSupport.h"
#include "RDDocument.h"
#include "RDLocation.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace PLBookInfoDetail {

std::string cleaned(std::string value)
{
    for (auto& c : value) {
        if ((unsigned char)c < 0x20 || c == 0x7f)
            c = ' ';
    }
    return value;
}

}

OsPredicate PLBookInfo::excludeDeletedBooksPredicate()
{
    return OsPredicate::predicateWithFormat("deletedFlag != %@", { true });
}

OsPredicate PLBookInfo::linearDocumentPredicateForDatabaseKey(std::string const& key)
{
    return OsPredicate::predicateWithFormat("bookDatabaseKey == %@ AND documentOrdinal >= 0 AND nonlinearElement == FALSE", { key });
}

std::shared_ptr<PLBookInfo> PLBookInfo::bookFromDatabaseKey(std::string const& key, std::shared_ptr<OsManagedObjectContext> const& context)
{
    if (key.empty() || !context)
        return nullptr;
    OsFetchRequest request("PLBookInfo");
    request.setPredicate(databaseKeyPredicate(key));
    request.setFetchLimit(1);
    auto found = context->executeFetchRequest(request);
    if (!found || found->empty())
        return nullptr;
    return std::dynamic_pointer_cast<PLBookInfo>(found->front());
}

namespace PLBookInfoDetail {

OsFetchRequest booksRequest(std::optional<OsPredicate> const& predicate)
{
    OsFetchRequest request("PLBookInfo");
    request.setPredicate(predicate ? OsPredicate::andPredicate({ *predicate, PLBookInfo::excludeDeletedBooksPredicate() })
                                   : PLBookInfo::excludeDeletedBooksPredicate());
    return request;
}

std::vector<std::shared_ptr<PLBookInfo>> fetchBooks(OsFetchRequest const& request, std::shared_ptr<OsManagedObjectContext> const& context)
{
    std::vector<std::shared_ptr<PLBookInfo>> books;
    if (!context)
        return books;
    auto found = context->executeFetchRequest(request);
    if (!found) {
        PLLog().error("Could not fetch book records: {}", found.error().description());
        return books;
    }
    for (auto& object : *found)
        books.push_back(std::static_pointer_cast<PLBookInfo>(object));
    return books;
}

}

std::vector<std::shared_ptr<PLBookInfo>> PLBookInfo::booksWithPredicate(std::optional<OsPredicate> const& predicate,
    std::shared_ptr<OsManagedObjectContext> const& context)
{
    return PLBookInfoDetail::fetchBooks(PLBookInfoDetail::booksRequest(predicate), context);
}

std::vector<std::shared_ptr<PLBookInfo>> PLBookInfo::booksWithPredicate(std::optional<OsPredicate> const& predicate, std::string const& sortBy,
    bool ascending, int64_t fetchLimit, std::shared_ptr<OsManagedObjectContext> const& context)
{
    auto request = PLBookInfoDetail::booksRequest(predicate);
    if (!sortBy.empty())
        request.setSortDescriptors({ OsSortDescriptor(sortBy, ascending) });
    request.setFetchLimit(fetchLimit);
    return PLBookInfoDetail::fetchBooks(request, context);
}

std::vector<std::shared_ptr<PLBookInfo>> PLBookInfo::booksWithPredicate(std::optional<OsPredicate> const& predicate,
    std::vector<OsSortDescriptor> const& sortDescriptors, std::shared_ptr<OsManagedObjectContext> const& context)
{
    auto request = PLBookInfoDetail::booksRequest(predicate);
    request.setSortDescriptors(sortDescriptors);
    return PLBookInfoDetail::fetchBooks(request, context);
}

std::vector<OsManagedObjectID> PLBookInfo::bookObjectIDsWithPredicate(std::optional<OsPredicate> const& predicate,
    std::shared_ptr<OsManagedObjectContext> const& context)
{
    if (!context)
        return {};
    auto found = context->executeFetchRequestForObjectIDs(PLBookInfoDetail::booksRequest(predicate));
    if (!found) {
        PLLog().error("Could not fetch book record identifiers: {}", found.error().description());
        return {};
    }
    return *found;
}

std::optional<std::string> PLBookInfo::databaseKeyFromStoreIdAndUniqueId(OsValue const& storeId, OsValue const& uniqueId)
{
    if (auto string = storeId.ifString(); string && string->size() >= 2)
        return *string;
    if (auto string = uniqueId.ifString(); string && string->size() >= 2)
        return *string;
    return std::nullopt;
}

namespace PLBookInfoDetail {

OsPredicate foldedPredicate(char const* key, char const* foldedKey, std::string const& text)
{
    // A record not saved since it was made or changed may not carry the
    // folded copy yet: it is compared directly.
    auto format = std::string(foldedKey) + " == %@ OR (" + foldedKey + " == nil AND " + key + " ==[c] %@)";
    return OsPredicate::predicateWithFormat(format, { OsStoreText::fold(text, OsStoreText::CaseInsensitive), text });
}

}

OsPredicate PLBookInfo::databaseKeyPredicate(std::string const& key)
{
    return PLBookInfoDetail::foldedPredicate("databaseKey", "databaseKeyFolded", key);
}

OsPredicate PLBookInfo::bookBundlePathPredicate(std::string const& path)
{
    return PLBookInfoDetail::foldedPredicate("bookBundlePath", "bookBundlePathFolded", path);
}

void PLBookInfo::willSave()
{
    if (isDeleted())
        return;
    for (auto [key, foldedKey] : { std::pair { "databaseKey", "databaseKeyFolded" }, std::pair { "bookBundlePath", "bookBundlePathFolded" } }) {
        auto value = valueForKey(key);
        auto folded = value.ifString() ? OsValue(OsStoreText::fold(*value.ifString(), OsStoreText::CaseInsensitive)) : OsValue();
        if (valueForKey(foldedKey) != folded)
            setValueForKey(foldedKey, folded);
    }
}

void PLBookInfo::setOptionalString(std::string_view key, std::optional<std::string> const& value)
{
    setValueForKey(key, value ? OsValue(*value) : OsValue());
}

void PLBookInfo::setBookBundlePath(std::optional<std::string> path)
{
    {
        std::lock_guard guard(m_transientLock);
        m_url.reset();
        m_basePlusContentPath.reset();
    }
    setOptionalString("bookBundlePath", path);
}

void PLBookInfo::setBookAuthor(std::optional<std::string> value)
{
    setOptionalString("bookAuthor", value ? std::optional(PLBookInfoDetail::cleaned(*value)) : std::nullopt);
}

void PLBookInfo::setBookTitle(std::optional<std::string> value)
{
    setOptionalString("bookTitle", value ? std::optional(PLBookInfoDetail::cleaned(*value)) : std::nullopt);
}

void PLBookInfo::setGenre(std::optional<std::string> value)
{
    setValueForKey("genre", PLBookInfoDetail::cleaned(value.value_or("")));
}

void PLBookInfo::setCleanedStringIfString(std::string_view key, OsValue const& value)
{
    if (auto string = value.ifString())
        setValueForKey(key, PLBookInfoDetail::cleaned(*string));
}

void PLBookInfo::setContentType(int64_t contentType)
{
    if (valueForKey("contentType").isNull() || contentType != this->contentType())
        setValueForKey("contentType", OsValue(contentType));
}

std::string PLBookInfo::shortBookTitle() const
{
    auto title = bookTitle().value_or("");
    for (auto separator : { ": ", "; ", " / " }) {
        auto position = title.find(separator);
        if (position != std::string::npos)
            return title.substr(0, position);
    }
    return title;
}

bool PLBookInfo::isStoreBook() const
{
    auto storeId = valueForKey("storeId");
    if (auto string = storeId.ifString()) {
        try {
            return std::stoll(*string) != 0;
        } catch (...) {
            return false;
        }
    }
    return storeId.integerValue() != 0;
}

std::string PLBookInfo::assetType() const
{
    switch (contentType()) {
    case 3:
        return stringForKey("plqAssetType");
    case 2:
        return "application/pdf";
    case 0:
        return isFixedLayout() ? "application/ePubPictureBook" : "application/ePub";
    default:
        return {};
    }
}

std::optional<std::string> PLBookInfo::embeddedArtHref() const
{
    if (boolForKey("embeddedArtHrefRejected"))
        return std::nullopt;
    return optionalStringForKey("embeddedArtHref");
}

void PLBookInfo::setBitMask(int64_t mask, bool enabled)
{
    auto value = integerForKey("kestraneDisplayOptions");
    value = enabled ? (value | mask) : (value & ~mask);
    setValueForKey("kestraneDisplayOptions", OsValue(value));
}

int64_t PLBookInfo::openToSpread() const
{
    if (!bit(OpenToSpreadSpecified))
        return NotFound;
    return bit(OpenToSpreadValue) ? 1 : 0;
}

void PLBookInfo::setOpenToSpread(int64_t value)
{
    setBitMask(OpenToSpreadSpecified, value != NotFound);
    setBitMask(OpenToSpreadValue, value == 1);
}

void PLBookInfo::setHasBuiltInFonts(bool enabled)
{
    if (enabled == hasBuiltInFonts())
        return;
    setBitMask(BuiltInFonts, enabled);
    setValueForKey("useGlobalContentStyle", false);
}

void PLBookInfo::setHidesSpine(bool enabled)
{
    if (enabled != hidesSpine())
        setBitMask(HidesSpine, enabled);
}

int64_t PLBookInfo::orientationLock() const
{
    bool portrait = isPortraitProhibited();
    bool landscape = isLandscapeProhibited();
    if (portrait == landscape)
        return 0;
    return portrait ? 2 : 1;
}

std::string PLBookInfo::assetLogID() const
{
    auto key = databaseKey();
    return key.size() > 8 ? key.substr(0, 8) : key;
}

bool PLBookInfo::needsReparsing() const
{
    auto parseDate = dateForKey("parseDate");
    auto updateDate = dateForKey("updateDate");
    if (!parseDate)
        ZCEpubParsingLog().info("\"We've never parsed {} - {}\"", assetLogID(), assetID());
    if (!updateDate || !parseDate)
        return !parseDate;
    if (*parseDate < *updateDate) {
        ZCEpubParsingLog().info("\"UpdateDate: {} parseDate: {} -- {} - {}\"", updateDate->secondsSinceReferenceDate,
            parseDate->secondsSinceReferenceDate, assetLogID(), assetID());
        return true;
    }
    return false;
}

bool PLBookInfo::isReadyToOpen() const
{
    return !boolForKey("isDownloading") && bookBundlePath().has_value();
}

void PLBookInfo::clearTransient()
{
    std::lock_guard guard(m_transientLock);
    m_url.reset();
    m_basePlusContentPath.reset();
    m_baseURL.reset();
    m_readingDocumentCount = 0;
    m_sortedDocuments.reset();
    m_linearDocuments.reset();
    m_linearDocumentCount = 0;
    m_linearIndexMap.reset();
    m_mediaOverlayDocumentCount = 0;
    m_mediaOverlayDocumentCountValid = false;
}

void PLBookInfo::deleteSelfMaintainedRelationships()
{
    auto context = managedObjectContext();
    if (!context)
        return;
    // A record made in this context and never parsed has nothing of its own
    // yet: its children are only ever made by a parse.
    if (isInserted() && !wasParsed())
        return;
    // Deleted through the context rather than by a batch request, so that
    // nothing leaves the store unless the whole change is saved.
    auto key = databaseKey();
    for (auto entity : { "RDMediaOverlayElement", "RDDocument", "RDDocumentPageCount", "RDChapterPageCount" }) {
        OsFetchRequest request(entity);
        // Children carry the record's own key, byte for byte: an exact
        // comparison finds them all and uses the index.
        request.setPredicate(OsPredicate::predicateWithFormat("bookDatabaseKey == %@", { key }));
        auto found = context->executeFetchRequest(request);
        if (!found)
            continue;
        for (auto& object : *found)
            context->deleteObject(object);
    }
}

void PLBookInfo::deleteParsedRelationships()
{
    auto context = managedObjectContext();
    for (auto key : { "chapters", "landmarks", "physicalPages" }) {
        auto objects = objectsForKey(key);
        setObjectsForKey(key, {});
        if (context) {
            for (auto& object : objects)
                context->deleteObject(object);
        }
        if (std::string_view(key) == "chapters") {
            std::lock_guard guard(m_transientLock);
            m_sortedDocuments.reset();
        }
    }
    for (auto key : { "parserVersion", "parserOPFPath", "parserNCXPath", "embeddedArtHref", "embeddedArtHrefRejected", "hasComputedFixedLayoutSize" })
        setValueForKey(key, OsValue());
}

void PLBookInfo::resetAsNewlyDownloaded()
{
    clearTransient();
    deleteSelfMaintainedRelationships();
    deleteParsedRelationships();
    setFixedLayout(false);
    setInteractive(false);
}

bool PLBookInfo::exists() const
{
    auto path = bookBundlePath();
    std::error_code error;
    return path && !path->empty() && std::filesystem::exists(*path, error);
}

std::string PLBookInfo::basePlusContentPath()
{
    std::lock_guard guard(m_transientLock);
    if (m_basePlusContentPath)
        return *m_basePlusContentPath;
    auto bundle = bookBundlePath();
    OS_ASSERT_NONFATAL(bundle.has_value(), "Invalid parameter not satisfying: self.bookBundlePath");
    std::string path = bundle.value_or("");
    auto subpath = bookContentSubpath();
    if (!subpath.empty())
        path = (std::filesystem::path(path) / std::filesystem::path(subpath).relative_path()).string();
    if (path.empty() || path.back() != '/')
        path += '/';
    m_basePlusContentPath = path;
    return path;
}

std::optional<OsURL> PLBookInfo::url()
{
    std::lock_guard guard(m_transientLock);
    if (!m_url) {
        auto path = bookBundlePath();
        if (!path)
            return std::nullopt;
        m_url = OsURL::fileURL(*path);
    }
    return m_url;
}

std::string PLBookInfo::baseURLString() const
{
    // The key is the URL's host: anything a host name cannot hold is escaped
    // (":" too, which would start a port: keys such as "urn:uuid:..." are
    // common), so that every key gives a URL naming this book alone.
    return "folira://" + OsPercentEncode(databaseKey(), OsURLCharacterSet::UserAllowed);
}

void PLBookInfo::setupBaseURL()
{
    m_baseURL = OsURL::parse(baseURLString());
}

std::optional<OsURL> PLBookInfo::baseURL()
{
    if (!m_baseURL)
        setupBaseURL();
    return m_baseURL;
}

std::optional<OsURL> PLBookInfo::urlForHref(std::optional<std::string> const& href)
{
    if (!href)
        return std::nullopt;
    auto base = baseURL();
    if (!base)
        return std::nullopt;
    return OsURL::parse(stringWithPercentEscape(*href), *base);
}

std::optional<OsURL> PLBookInfo::urlForDocument(RDDocument const* document)
{
    if (!document || document->href().empty())
        return std::nullopt;
    return urlForHref(document->href());
}

OsURL PLBookInfo::makeFileUrlIfPossible(OsURL const& url)
{
    if (url.isFileURL())
        return url;
    auto path = url.path();
    auto lowered = OsStoreText::fold(path, OsStoreText::CaseInsensitive);
    if (lowered.find(".jpg") == std::string::npos && lowered.find(".png") == std::string::npos)
        return url;
    auto relative = std::string_view(path);
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    return OsURL::fileURL(basePlusContentPath() + std::string(relative));
}

OsDictionary PLBookInfo::dictionaryRepresentation() const
{
    OsDictionary dictionary;
    for (auto const& attribute : entity().attributes()) {
        dictionary.set(attribute.name(), valueForKey(attribute.name()));
    }
    return dictionary;
}

std::vector<std::shared_ptr<RDDocument>> PLBookInfo::fetchDocuments(OsPredicate const& predicate) const
{
    std::vector<std::shared_ptr<RDDocument>> documents;
    auto context = managedObjectContext();
    if (!context)
        return documents;
    OsFetchRequest request("RDDocument");
    request.setPredicate(predicate);
    request.setSortDescriptors({ OsSortDescriptor("documentOrdinal", true) });
    auto found = context->executeFetchRequest(request);
    if (found) {
        for (auto& object : *found)
            documents.push_back(std::static_pointer_cast<RDDocument>(object));
    }
    return documents;
}

int64_t PLBookInfo::readingDocumentCount()
{
    if (m_readingDocumentCount)
        return m_readingDocumentCount;
    auto context = managedObjectContext();
    if (!context)
        return 0;
    OsFetchRequest request("RDDocument");
    request.setPredicate(OsPredicate::predicateWithFormat("bookDatabaseKey == %@ AND documentOrdinal >= 0", { databaseKey() }));
    auto count = context->countForFetchRequest(request);
    m_readingDocumentCount = count ? *count : 0;
    return m_readingDocumentCount;
}

std::vector<std::shared_ptr<RDDocument>> PLBookInfo::sortedDocuments()
{
    std::lock_guard guard(m_transientLock);
    if (!m_sortedDocuments)
        m_sortedDocuments = fetchDocuments(OsPredicate::predicateWithFormat("bookDatabaseKey == %@ AND documentOrdinal >= 0", { databaseKey() }));
    return *m_sortedDocuments;
}

std::vector<std::shared_ptr<RDDocument>> PLBookInfo::linearDocuments()
{
    if (!m_linearDocuments)
        m_linearDocuments = fetchDocuments(linearDocumentPredicateForDatabaseKey(databaseKey()));
    return *m_linearDocuments;
}

int64_t PLBookInfo::linearDocumentCount()
{
    if (m_linearDocumentCount)
        return m_linearDocumentCount;
    auto context = managedObjectContext();
    if (!context)
        return 0;
    OsFetchRequest request("RDDocument");
    request.setPredicate(linearDocumentPredicateForDatabaseKey(databaseKey()));
    auto count = context->countForFetchRequest(request);
    m_linearDocumentCount = count ? *count : 0;
    return m_linearDocumentCount;
}

std::vector<std::shared_ptr<RDDocument>> PLBookInfo::allDocuments() const
{
    return fetchDocuments(OsPredicate::predicateWithFormat("bookDatabaseKey == %@", { databaseKey() }));
}

bool PLBookInfo::hasDuplicatedDocument()
{
    auto documents = sortedDocuments();
    return std::any_of(documents.begin(), documents.end(), [](auto& document) { return document->isDuplicateSpineEntry(); });
}

int64_t PLBookInfo::linearIndexForOrdinal(int64_t ordinal)
{
    if (!m_linearIndexMap) {
        m_linearIndexMap.emplace();
        int64_t index = 0;
        for (auto& document : linearDocuments())
            (*m_linearIndexMap)[document->documentOrdinal()] = index++;
    }
    auto it = m_linearIndexMap->find(ordinal);
    return it == m_linearIndexMap->end() ? NotFound : it->second;
}

int64_t PLBookInfo::linearOrdinalOffsetByDistance(int64_t ordinal, int64_t distance)
{
    auto index = linearIndexForOrdinal(ordinal);
    if (index == NotFound)
        return NotFound;
    auto documents = linearDocuments();
    auto target = uint64_t(index + distance);
    if (target >= documents.size())
        return NotFound;
    return documents[target]->documentOrdinal();
}

std::shared_ptr<RDDocument> PLBookInfo::documentWithOrdinal(int64_t index)
{
    auto documents = sortedDocuments();
    if (index < 0 || uint64_t(index) >= documents.size())
        return nullptr;
    return documents[size_t(index)];
}

std::shared_ptr<RDDocument> PLBookInfo::firstDocument()
{
    auto documents = sortedDocuments();
    return documents.empty() ? nullptr : documents.front();
}

std::shared_ptr<RDDocument> PLBookInfo::lastDocument()
{
    auto documents = sortedDocuments();
    return documents.empty() ? nullptr : documents.back();
}

OsSize PLBookInfo::fixedLayoutSizeForDocumentWithOrdinal(int64_t ordinal)
{
    auto document = documentWithOrdinal(ordinal);
    if (!document)
        document = lastDocument();
    return document ? document->fixedLayoutSize() : OsSize {};
}

std::optional<std::string> PLBookInfo::mimeFromHref(std::string const& href) const
{
    auto context = managedObjectContext();
    if (href.empty() || !context)
        return std::nullopt;
    OsFetchRequest request("RDDocument");
    request.setPredicate(OsPredicate::predicateWithFormat("bookDatabaseKey == %@ AND href == %@", { databaseKey(), href }));
    request.setResultType(OsFetchRequestResultType::Dictionary);
    request.setPropertiesToFetch({ "mime" });
    auto found = context->executeFetchRequestForDictionaries(request);
    if (!found) {
        // The whole chain: the store's own error says which statement failed.
        std::string chain;
        for (auto error = std::make_shared<OsError const>(found.error()); error; error = error->underlyingError())
            chain += (chain.empty() ? "" : " <- ") + error->description();
        PLLog().error("Could not read the media type of a document: {}", chain);
        return std::nullopt;
    }
    // Two documents with one href make the answer ambiguous.
    if (found->size() != 1)
        return std::nullopt;
    auto mime = found->front().find("mime");
    if (!mime || !mime->ifString())
        return std::nullopt;
    return *mime->ifString();
}

bool PLBookInfo::hasMediaOverlayElements()
{
    if (!m_mediaOverlayDocumentCountValid) {
        auto context = managedObjectContext();
        if (!context)
            return false;
        OsFetchRequest request("RDDocument");
        request.setPredicate(OsPredicate::predicateWithFormat("bookDatabaseKey == %@ AND mediaOverlayHref != NULL", { databaseKey() }));
        auto count = context->countForFetchRequest(request);
        if (!count)
            return false;
        m_mediaOverlayDocumentCount = *count;
        m_mediaOverlayDocumentCountValid = true;
    }
    return m_mediaOverlayDocumentCount > 0;
}

std::vector<std::shared_ptr<RDDocument>> PLBookInfo::documentsWithPath(std::string const& href, std::string const& sortKey, int64_t limit) const
{
    std::vector<std::shared_ptr<RDDocument>> documents;
    auto context = managedObjectContext();
    if (href.empty() || !context)
        return documents;
    OsFetchRequest request("RDDocument");
    request.setPredicate(OsPredicate::predicateWithFormat("bookDatabaseKey == %@ AND href ==[cn] %@", { databaseKey(), href }));
    request.setSortDescriptors({ OsSortDescriptor(sortKey, false) });
    request.setFetchLimit(limit);
    auto found = context->executeFetchRequest(request);
    if (found) {
        for (auto& object : *found)
            documents.push_back(std::static_pointer_cast<RDDocument>(object));
    }
    return documents;
}

std::shared_ptr<RDDocument> PLBookInfo::documentAtPath(std::string const& href) const
{
    auto documents = documentsWithPath(href, "documentOrdinal", 0);
    return documents.empty() ? nullptr : documents.back();
}

std::shared_ptr<RDDocument> PLBookInfo::documentContainingLocation(RDLocation const* location)
{
    return location ? documentWithOrdinal(location->ordinal()) : nullptr;
}

int64_t PLBookInfo::documentOrdinalForHref(std::string const& href) const
{
    auto context = managedObjectContext();
    if (href.empty() || !context)
        return NotFound;
    OsFetchRequest request("RDDocument");
    request.setPredicate(OsPredicate::predicateWithFormat("href ==[cn] %@ AND bookDatabaseKey == %@", { href, databaseKey() }));
    request.setFetchLimit(1);
    auto found = context->executeFetchRequest(request);
    if (!found || found->empty())
        return NotFound;
    return std::static_pointer_cast<RDDocument>(found->front())->documentOrdinal();
}

std::shared_ptr<RDLocation> PLBookInfo::firstDocumentLocation()
{
    auto href = firstDocumentHref().value_or("");
    auto ordinal = documentOrdinalForHref(href);
    if (ordinal == NotFound) {
        auto hash = href.find('#');
        if (hash != std::string::npos)
            ordinal = documentOrdinalForHref(href.substr(0, hash));
    }
    bool notLinear = false;
    if (ordinal != NotFound) {
        auto document = documentWithOrdinal(ordinal);
        notLinear = document && document->nonlinearElement();
    }
    if (ordinal == NotFound || notLinear) {
        auto linear = linearDocuments();
        if (!linear.empty())
            ordinal = linear.front()->documentOrdinal();
    }
    return RDLocation::create(ordinal == NotFound ? 0 : ordinal);
}

bool PLBookInfo::suppressTOC() const
{
    return objectIDsForKey("chapters").size() < 2;
}

void PLBookInfo::addChapters(std::vector<std::shared_ptr<OsManagedObject>> const& objects)
{
    for (auto& object : objects)
        addObjectForKey("chapters", object);
}

void PLBookInfo::addChaptersObject(std::shared_ptr<OsManagedObject> const& object)
{
    addObjectForKey("chapters", object);
}

void PLBookInfo::removeChapters(std::vector<std::shared_ptr<OsManagedObject>> const& objects)
{
    for (auto& object : objects)
        removeObjectForKey("chapters", object);
}

void PLBookInfo::addLandmarks(std::vector<std::shared_ptr<OsManagedObject>> const& objects)
{
    for (auto& object : objects)
        addObjectForKey("landmarks", object);
}

void PLBookInfo::addLandmarksObject(std::shared_ptr<OsManagedObject> const& object)
{
    addObjectForKey("landmarks", object);
}

void PLBookInfo::removeLandmarks(std::vector<std::shared_ptr<OsManagedObject>> const& objects)
{
    for (auto& object : objects)
        removeObjectForKey("landmarks", object);
}

void PLBookInfo::addPhysicalPages(std::vector<std::shared_ptr<OsManagedObject>> const& objects)
{
    for (auto& object : objects)
        addObjectForKey("physicalPages", object);
}

void PLBookInfo::addPhysicalPagesObject(std::shared_ptr<OsManagedObject> const& object)
{
    addObjectForKey("physicalPages", object);
}

void PLBookInfo::removePhysicalPages(std::vector<std::shared_ptr<OsManagedObject>> const& objects)
{
    for (auto& object : objects)
        removeObjectForKey("physicalPages", object);
}

std::vector<OsDictionary> PLBookInfo::navigationEntries(char const* entity, std::string const& baseHref) const
{
    std::vector<OsDictionary> entries;
    auto context = managedObjectContext();
    if (!context)
        return entries;
    OsFetchRequest request(entity);
    request.setPredicate(OsPredicate::predicateWithFormat("baseHref == %@ && bookInfo == %@", { baseHref, objectID() }));
    request.setSortDescriptors({ OsSortDescriptor("absoluteOrder", true) });
    auto found = context->executeFetchRequest(request);
    if (!found) {
        PLLog().error("Could not fetch the {} entries of a document: {}", entity, found.error().description());
        return entries;
    }
    for (auto& object : *found)
        entries.push_back(OsDictionary { { "name", object->stringForKey("name") }, { "href", object->stringForKey("href") } });
    return entries;
}

std::optional<std::vector<OsDictionary>> PLBookInfo::physicalPageMapForDocument(RDDocument const* document) const
{
    if (!document || !hasPhysicalPages())
        return std::nullopt;
    return navigationEntries("RDPhysicalPage", document->href());
}

std::optional<std::vector<OsDictionary>> PLBookInfo::navigationInfosForDocument(RDDocument const* document) const
{
    if (!document)
        return std::nullopt;
    return navigationEntries("RDNavigationInfo", document->href());
}

std::optional<std::vector<OsDictionary>> PLBookInfo::physicalPageMap() const
{
    if (!hasPhysicalPages())
        return std::nullopt;
    auto pages = objectsForKey("physicalPages");
    std::sort(pages.begin(), pages.end(), [](auto& a, auto& b) { return a->integerForKey("absoluteOrder") < b->integerForKey("absoluteOrder"); });
    std::vector<OsDictionary> map;
    for (auto& page : pages)
        map.push_back(OsDictionary { { "name", page->stringForKey("name") }, { "href", page->stringForKey("href") } });
    return map;
}

std::shared_ptr<PLAnnotationProvider> PLBookInfo::annotationProvider()
{
    if (!m_annotationProvider) {
        m_annotationProvider = PLAnnotationProvider::sharedInstance();
        if (!m_annotationProvider)
            PLLog().error("could not find annotation provider for book");
    }
    return m_annotationProvider;
}

std::string PLBookInfo::defaultAnnotationCreatorIdentifier()
{
    return kPLAnnotationCreatorIdentifier_Folira;
}

std::shared_ptr<PLAnnotation> PLBookInfo::newestAnnotationWithPredicate(OsPredicate const& predicate, bool rangeCheck,
    std::shared_ptr<OsManagedObjectContext> const& context)
{
    if (!context)
        return nullptr;
    OsFetchRequest request("PLAnnotation");
    request.setPredicate(predicate);
    request.setSortDescriptors({ OsSortDescriptor("annotationCreationDate", false) });
    request.setFetchLimit(1);
    auto found = context->executeFetchRequest(request);
    if (!found || found->empty())
        return nullptr;
    auto annotation = std::static_pointer_cast<PLAnnotation>(found->front());
    if (!rangeCheck)
        return annotation;
    // Ordinals compare unsigned, so a negative one is out of range too.
    auto ordinal = annotation->integerForKey("plLocationRangeStart");
    if (uint64_t(ordinal) > uint64_t(readingDocumentCount()))
        return nullptr;
    if (annotation->annotationType() == PLAnnotation::GlobalReadingPosition) {
        auto document = documentWithOrdinal(ordinal);
        if (document && document->nonlinearElement())
            return nullptr;
    }
    return annotation;
}

std::shared_ptr<PLAnnotation> PLBookInfo::readingLocationAnnotation(bool rangeCheck, std::shared_ptr<OsManagedObjectContext> const& context)
{
    auto annotation = newestAnnotationWithPredicate(PLAnnotation::predicateForGlobalAnnotationWithAssetID(assetID()), rangeCheck, context);
    if (annotation && !annotation->annotationCreatorIdentifier())
        annotation->setValueForKey("annotationCreatorIdentifier", defaultAnnotationCreatorIdentifier());
    return annotation;
}

std::shared_ptr<RDLocation> PLBookInfo::readingLocation()
{
    std::shared_ptr<RDLocation> location;
    if (auto provider = annotationProvider()) {
        provider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
            if (auto annotation = readingLocationAnnotation(true, context))
                location = PLAnnotationLocation::location(*annotation);
        });
    }
    return location ? location : firstDocumentLocation();
}

void PLBookInfo::setReadingLocation(std::shared_ptr<RDLocation> const& location)
{
    setSingletonAnnotationType(PLAnnotation::GlobalReadingPosition, location, nullptr);
}

void PLBookInfo::setSingletonAnnotationType(int64_t type, std::shared_ptr<RDLocation> const& location,
    std::function<void(std::shared_ptr<PLAnnotation> const&)> const& handler)
{
    if (!location || location->ordinal() < 0)
        return;
    auto provider = annotationProvider();
    if (!provider)
        return;
    provider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
        std::shared_ptr<PLAnnotation> annotation;
        if (type == PLAnnotation::GlobalReadingPosition) {
            annotation = readingLocationAnnotation(false, context);
            if (annotation && annotation->integerForKey("plLocationRangeStart") == location->ordinal()
                && PLAnnotationLocation::isLocationSame(*annotation, *location))
                return;
        }
        if (!annotation) {
            annotation = provider->insertAnnotationWithAssetID(assetID(), defaultAnnotationCreatorIdentifier(), {}, context);
            if (!annotation)
                return;
            annotation->setAnnotationType(type);
        }
        adjustAnnotation(*annotation, *location, std::nullopt, std::nullopt, true);
        if (handler)
            handler(annotation);
        // The single annotation is the user's data: kept at once.
        provider->saveManagedObjectContext(context);
    });
}

void PLBookInfo::adjustAnnotation(PLAnnotation& annotation, RDLocation const& location, std::optional<std::string> const& selectedText,
    std::optional<std::string> const& representativeText, bool updateStyle)
{
    auto text = [](std::optional<std::string> const& value) { return value ? OsValue(*value) : OsValue(); };
    annotation.setValueForKey("plLocationRangeStart", OsValue(int64_t(location.ordinal())));
    annotation.setValueForKey("annotationCreationDate", OsValue(OsDate::now()));
    annotation.setValueForKey("annotationSelectedText", text(selectedText));
    annotation.setValueForKey("annotationRepresentativeText", text(representativeText));
    PLAnnotationLocation::setLocation(annotation, &location);
    annotation.setValueForKey("annotationAssetID", assetID());
    annotation.setValueForKey(kPLAnnotationSpineIndexUpdated, true);
    if (updateStyle) {
        auto defaults = OsUserDefaults::standardUserDefaults();
        annotation.setValueForKey("annotationStyle", OsValue(int64_t(defaults->integerForKey("RDDefaultHighlightColor"))));
        annotation.setValueForKey("annotationIsUnderline", defaults->boolForKey("RDDefaultUnderlineState"));
    }
    bumpReadingLocationAnnotationVersionToMinimumVersionIfNeeded(kPLAnnotationVersion_4, annotation.managedObjectContext());
    if (hasDuplicatedDocument()) {
        auto documents = sortedDocuments();
        for (int64_t i = 0; i < location.ordinal() && i < int64_t(documents.size()); ++i) {
            if (documents[size_t(i)]->isDuplicateSpineEntry()) {
                annotation.bumpAnnotationVersionToMinimumVersion(kPLAnnotationVersion_5);
                break;
            }
        }
    }
}

std::shared_ptr<PLAnnotation> PLBookInfo::addAnnotation(int64_t type, std::shared_ptr<RDLocation> const& location,
    std::optional<std::string> selectedText, std::optional<std::string> representativeText)
{
    if (!location || location->ordinal() < 0)
        return nullptr;
    auto provider = annotationProvider();
    if (!provider)
        return nullptr;
    auto annotation = provider->insertAnnotationWithAssetID(assetID(), defaultAnnotationCreatorIdentifier(), {}, provider->uiManagedObjectContext());
    if (!annotation)
        return nullptr;
    annotation->setAnnotationType(type);
    adjustAnnotation(*annotation, *location, selectedText, representativeText, true);
    RDMobileCloudSyncAnnotationsLog().info("addAnnotation: assetID: {}, type: {}, uuid: {}", assetID(), type, annotation->annotationUuid());
    RDMobileCloudSyncAnnotationsLog().debug("added annotation: {}", annotation->annotationUuid());
    return annotation;
}

void PLBookInfo::expandAnnotation(std::shared_ptr<PLAnnotation> const& annotation, std::shared_ptr<RDLocation> const& location,
    std::optional<std::string> selectedText, std::optional<std::string> representativeText)
{
    if (!annotation || !location)
        return;
    adjustAnnotation(*annotation, *location, selectedText, representativeText, false);
}

void PLBookInfo::deleteAnnotation(std::shared_ptr<PLAnnotation> const& annotation)
{
    if (!annotation)
        return;
    RDMobileCloudSyncAnnotationsLog().info("deleteAnnotation: assetID: {}, type: {}, uuid: {}", annotation->annotationAssetID(),
        annotation->annotationType(), annotation->annotationUuid());
    RDMobileCloudSyncAnnotationsLog().debug("deleted annotation: {}", annotation->annotationUuid());
    auto provider = annotationProvider();
    if (!provider)
        return;
    auto context = annotation->managedObjectContext();
    provider->deleteAnnotation(annotation);
    provider->saveManagedObjectContext(context);
}

std::vector<std::shared_ptr<PLAnnotation>> PLBookInfo::annotationsOnMainQueue()
{
    std::vector<std::shared_ptr<PLAnnotation>> notes;
    auto provider = annotationProvider();
    if (!provider)
        return notes;
    auto const& context = provider->uiManagedObjectContext();
    OsFetchRequest request("PLAnnotation");
    request.setPredicate(PLAnnotation::annotationsPredicate(assetID()));
    request.setSortDescriptors({ OsSortDescriptor("annotationCreationDate", true) });
    if (auto found = context->executeFetchRequest(request)) {
        for (auto& object : *found)
            notes.push_back(std::static_pointer_cast<PLAnnotation>(object));
    }
    return notes;
}

std::vector<std::shared_ptr<PLAnnotation>> PLBookInfo::nonUpdatedAnnotationsForDocumentOrdinal(int64_t ordinal, std::string const& assetID,
    std::shared_ptr<OsManagedObjectContext> const& context)
{
    std::vector<std::shared_ptr<PLAnnotation>> annotations;
    OS_ASSERT_NONFATAL(OsDispatchQueue::isMainThread(), "Invalid parameter not satisfying: [OsThread isMainThread]");
    if (!context)
        return annotations;
    OsFetchRequest request("PLAnnotation");
    request.setPredicate(OsPredicate::andPredicate({ PLAnnotation::predicateForAnnotationsWithAssetID(assetID, ordinal),
        OsPredicate::predicateWithFormat("%K == NO OR %K == %@", { OsValue(kPLAnnotationSpineIndexUpdated), OsValue(kPLAnnotationSpineIndexUpdated), OsValue() }) }));
    request.setSortDescriptors({ OsSortDescriptor("annotationCreationDate", true) });
    if (auto found = context->executeFetchRequest(request)) {
        for (auto& object : *found)
            annotations.push_back(std::static_pointer_cast<PLAnnotation>(object));
    }
    return annotations;
}

std::optional<std::string> PLBookInfo::versionNumberHumanReadable()
{
    auto fileURL = url();
    auto manager = AssetEngine::sharedInstance()->libraryMgr();
    if (!fileURL || !manager)
        return std::nullopt;
    auto entry = manager->metadataForAssetAtURL(*fileURL, true);
    if (!entry)
        return std::nullopt;
    return QXJLibraryPlist::humanReadablePublicationVersionFromPlistEntry(&*entry);
}

bool PLBookInfo::bumpReadingLocationAnnotationVersionToMinimumVersionIfNeeded(std::string const& version,
    std::shared_ptr<OsManagedObjectContext> const& givenContext)
{
    auto context = givenContext;
    if (!context) {
        auto provider = annotationProvider();
        if (!provider)
            return false;
        context = provider->uiManagedObjectContext();
    }
    auto annotation = readingLocationAnnotation(false, context);
    std::optional<std::string> current = annotation ? annotation->annotationVersion() : std::nullopt;
    bool lower = !current || PLAnnotation::compareVersions(*current, version) < 0;
    if (!lower || !isBookVersioned())
        return false;
    if (annotation)
        annotation->setValueForKey("annotationVersion", version);
    return true;
}

void PLBookInfo::checkAnnotationsForDuplicatedDocuments()
{
    auto provider = annotationProvider();
    if (!provider)
        return;
    auto const& context = provider->uiManagedObjectContext();
    std::shared_ptr<PLAnnotation> readingAnnotation;
    std::shared_ptr<RDLocation> readingPosition;
    context->performAndWait([&] {
        // Read without the range check: the stored ordinal counts the old
        // spine, and under the new one it may name a repeated (non-linear)
        // entry, which the check would reject and the position never move.
        readingAnnotation = readingLocationAnnotation(false, context);
        if (readingAnnotation)
            readingPosition = PLAnnotationLocation::location(*readingAnnotation);
    });
    int64_t duplicates = 0;
    bool sawDuplicate = false;
    auto key = assetID();
    for (auto const& document : sortedDocuments()) {
        if (document->isDeleted())
            continue;
        auto ordinal = document->documentOrdinal();
        if (!document->isDuplicateSpineEntry() && duplicates > 0) {
            auto formerOrdinal = ordinal - duplicates;
            context->performAndWait([&] {
                for (auto const& annotation : nonUpdatedAnnotationsForDocumentOrdinal(formerOrdinal, key, context)) {
                    if (annotation->boolForKey(kPLAnnotationSpineIndexUpdated))
                        continue;
                    auto cfi = RDEpubCFILocation::locationForCFI(annotation->annotationLocation().value_or(""));
                    if (!cfi)
                        continue;
                    auto shifted = (*cfi)->locationWithAdjustedSpineIndex((*cfi)->ordinal() + duplicates);
                    if (!shifted || (*shifted)->ordinal() != ordinal)
                        continue;
                    annotation->setValueForKey("annotationLocation", (*shifted)->cfiString());
                    annotation->setValueForKey("plLocationRangeStart", OsValue(ordinal));
                    annotation->setValueForKey(kPLAnnotationSpineIndexUpdated, true);
                    annotation->bumpAnnotationVersionToMinimumVersion(kPLAnnotationVersion_5);
                }
            });
            if (readingPosition && readingPosition->ordinal() == formerOrdinal) {
                bool moved = false;
                context->performAndWait([&] {
                    if (readingAnnotation->boolForKey(kPLAnnotationSpineIndexUpdated))
                        return;
                    readingPosition->setOrdinal(readingPosition->ordinal() + duplicates);
                    readingAnnotation->setValueForKey(kPLAnnotationSpineIndexUpdated, true);
                    // Stored before the position itself is rewritten on the
                    // user-side context, so that this context's older copy of
                    // the annotation cannot overwrite the new position later.
                    provider->saveManagedObjectContext(context);
                    moved = true;
                });
                if (moved)
                    setReadingLocation(readingPosition);
                readingPosition.reset();
            }
        }
        if (document->isDuplicateSpineEntry()) {
            ++duplicates;
            sawDuplicate = true;
        }
    }
    if (sawDuplicate)
        context->performAndWait([&] { provider->saveManagedObjectContext(context); });
}

void PLBookInfo::saveAnnotationsManagedObjectContext()
{
    auto provider = m_annotationProvider;
    if (!provider)
        return;
    OsDispatchQueue::main()->async([provider] {
        auto const& context = provider->uiManagedObjectContext();
        if (context->hasChanges())
            provider->saveManagedObjectContext(context);
    });
}

void PLBookInfo::didSave()
{
    clearTransient();
    saveAnnotationsManagedObjectContext();
}
