#include "RDEpubBookParser.h"
#include "ZCPackageFiles.h"

#include "HXBookFormat.h"
#include "OsDevice.h"
#include "OsFileManager.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsPropertyList.h"
#include "OsURL.h"
#include "PLBookInfo.h"
#include "PLLogCategories.h"
#include "QXJLibraryPlist.h"
#include "RDDocument.h"
#include "RDLocation.h"
#include "ZCEpubFixedLayoutParser.h"
#include "ZCEpubFolder.h"
#include "ZCEpubParsingSupport.h"
#include "ZCNavPoint.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <exception>
#include <filesystem>
#include <system_error>

namespace RDEpubBookParserDetail {

// Failure of the record filling itself (not of the package): the record is
// not stamped and the next request parses again.
constexpr int32_t fillFailed = -3;

std::optional<std::string> nonEmpty(std::string const& value)
{
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

std::string unescaped(std::string const& href)
{
    return OsPercentDecode(href).value_or(href);
}

std::string stringIn(OsDictionary const& dictionary, std::string_view key)
{
    auto value = dictionary.find(key);
    return value && value->ifString() ? *value->ifString() : std::string();
}

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

void logLocation(char const* function, char const* file, int line)
{
    PLLog().info("{} {}:{}", function, file, line);
}

// A cache file name for a database key: the key with the characters that
// would reach outside the cache folder escaped, so that any key names a file
// inside it.
std::string cacheFileNameForKey(std::string const& key)
{
    std::string name;
    for (size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (c == '/' || c == '\\' || c == '%' || c == '\0' || (i == 0 && c == '.')) {
            static constexpr char hex[] = "0123456789ABCDEF";
            name += '%';
            name += hex[(unsigned char)c >> 4];
            name += hex[(unsigned char)c & 0xF];
        } else {
            name += c;
        }
    }
    return name + ".plist";
}

// What "answers a boolean": a boolean, a number, or text read the way the
// property-list readers read it ("YES", "true", a non-zero number).
std::optional<bool> booleanLike(OsValue const& value)
{
    if (value.isBool())
        return value.boolValue();
    if (value.isInteger() || value.isReal())
        return value.realValue() != 0;
    if (auto text = value.ifString()) {
        auto start = text->find_first_not_of(" \t\n");
        if (start == std::string::npos)
            return false;
        char c = (*text)[start];
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't')
            return true;
        if (c == '+' || c == '-')
            c = start + 1 < text->size() ? (*text)[start + 1] : '0';
        return c >= '1' && c <= '9';
    }
    return std::nullopt;
}

// Replaces a cache file through a temporary one, so that a reader sees the
// old file or the new one. Not flushed to disk: the cache is made again by the
// next full parse, and a flush per book would dominate parsing a library. The
// folder is made when it is missing (a cache purge may remove it).
void writeCacheFile(std::string const& path, OsData const& bytes)
{
    static std::atomic<uint64_t> counter { 0 };
    auto temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ENOENT) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (fd < 0)
        return;
    size_t written = 0;
    while (written < bytes.size()) {
        auto count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += size_t(count);
    }
    bool complete = ::close(fd) == 0 && written == bytes.size();
    if (!complete || ::rename(temporary.c_str(), path.c_str()) != 0)
        ::unlink(temporary.c_str());
}

} // namespace RDEpubBookParserDetail

RDEpubBookParser::RDEpubBookParser(std::shared_ptr<PLBookInfo> book, std::shared_ptr<ZCPackageFiles const> files)
    : RDBookParser(std::move(book))
    , m_files(std::move(files))
{
}

bool RDEpubBookParser::canParse(std::string const& path)
{
    return BookFormatByFilePath(path) == HXBookFormatEPUB && ZCEpubFolder::isMimeCorrect(path);
}

bool RDEpubBookParser::isValidMimeType(std::string_view contents)
{
    return ZCEpubFolder::isMimetypeFileContentsValid(contents);
}

bool RDEpubBookParser::isDifferentParserVersion(PLBookInfo const& book)
{
    return book.parserVersion() != PLBookInfoCurrentEpubParserVersion;
}

int32_t RDEpubBookParser::parse(bool skipAll)
{
    auto& book = *this->book();
    auto bundle = book.bookBundlePath();
    if (skipAll) {
        ZCEpubParsingLog().error("Skipping all parsing for {} - {}:{} -- Why would we do this?", OsPublic(book.assetLogID()), bundle.value_or(""),
            book.assetID());
        return 0;
    }
    if (!bundle) {
        ZCEpubParsingLog().error("Parsing Not Possible -- No Bundle Path: [{}] {{{} - {}}} - {} - {}:{}", book.databaseKey(),
            book.bookAuthor().value_or(""), book.bookTitle().value_or(""), OsPublic(book.assetLogID()), "", book.assetID());
        RDEpubBookParserDetail::logLocation(__func__, __FILE__, __LINE__);
        PLLog().info("Parsing Not Possible -- No Bundle Path: [{}] {{{} - {}}}", book.databaseKey(), book.bookAuthor().value_or(""),
            book.bookTitle().value_or(""));
        return RDBookParserNoBundlePath;
    }
    bool touchUp = book.wasParsed() && !book.isDirty() && !book.needsReparsing() && !BEAlwaysFullParseEPUB();
    if (touchUp) {
        ZCEpubParsingLog().notice("Performing touchup parse on {} - {}:{}", OsPublic(book.assetLogID()), *bundle, book.assetID());
        auto code = touchUpParse();
        if (code != 0) {
            ZCEpubParsingLog().error("Touch up parse failure: {}", code);
            RDEpubBookParserDetail::logLocation(__func__, __FILE__, __LINE__);
            PLLog().info("_touchUpParse: {}", code);
        }
        return code;
    }
    ZCEpubParsingLog().notice("Performing full parse on {} - {}:{}", OsPublic(book.assetLogID()), *bundle, book.assetID());
    auto code = fullParse();
    if (code == 0) {
        book.setValueForKey("parseDate", OsValue(OsDate::now()));
        book.setValueForKey("isDirty", false);
        return 0;
    }
    ZCEpubParsingLog().error("Full parse failure: {}", code);
    RDEpubBookParserDetail::logLocation(__func__, __FILE__, __LINE__);
    PLLog().info("_fullParse: {}", code);
    return code;
}

int32_t RDEpubBookParser::touchUpParse()
{
    auto version = book()->parserVersion();
    if (version == PLBookInfoCurrentEpubParserVersion)
        return 0;
    if (version == PLBookInfoIllegalEncryptionParserVersion)
        return RDBookParserIllegalEncryption;
    return fullParse();
}

std::shared_ptr<ZCEpubFolder> RDEpubBookParser::createEpubParser(int32_t mode, int32_t* errorCode)
{
    auto bundle = book()->bookBundlePath().value_or("");
    // The per-user folder of the system book library is the book's own
    // folder here.
    auto folderPath = bundle;
    if (folderPath.empty() || folderPath.back() != '/')
        folderPath += '/';
    auto folder = ZCEpubFolder::create(folderPath, folderPath, m_files);
    if (OsDevice::isPad())
        folder->setPlatform(ZCEpubPlatformTablet);
    if (OsDevice::isPhone())
        folder->setPlatform(ZCEpubPlatformPhone);
    int32_t code = folder->parse(mode);
    if (code != 0)
        ZCEpubParsingLog().error("Error parsing format [{}] [{}] \n", bundle, code);
    if (errorCode)
        *errorCode = code;
    return folder;
}

bool RDEpubBookParser::isLegalEncryption(std::string const& algorithm)
{
    if (algorithm.empty())
        return true;
    if (algorithm.find("http://www.idpf.org/2008/embedding") != std::string::npos
        || algorithm.find("http://ns.adobe.com/pdf/enc#RC") != std::string::npos)
        return true;
    RDEpubBookParserDetail::logLocation(__func__, __FILE__, __LINE__);
    PLLog().info("***** Unrecognized Encryption Algorithm: {}", algorithm);
    return false;
}

bool RDEpubBookParser::isLegalCompression(std::string const& algorithm)
{
    if (algorithm.empty() || algorithm == "none")
        return true;
    RDEpubBookParserDetail::logLocation(__func__, __FILE__, __LINE__);
    PLLog().info("***** Unrecognized Compression Algorithm: {}", algorithm);
    return false;
}

int32_t RDEpubBookParser::fullParse()
{
    auto& book = *this->book();
    int32_t code = 0;
    m_illegalEncryption = false;
    auto folder = createEpubParser(0, &code);
    if (code != 0) {
        // The record keeps what an earlier parse left and is not stamped, so
        // the next request parses again.
        ZCEpubParsingLog().error("createEpubParser error: {}", code);
        RDEpubBookParserDetail::logLocation(__func__, __FILE__, __LINE__);
        PLLog().info("createEpubParser error: {}", code);
        return code;
    }
    try {
        fill(*folder);
    } catch (std::exception const& exception) {
        // A record filled half-way must not count as parsed: it stays
        // unstamped and the caller drops the changes.
        ZCEpubParsingLog().error("createEpubParser error: {}", exception.what());
        RDEpubBookParserDetail::logLocation(__func__, __FILE__, __LINE__);
        PLLog().info("createEpubParser error: {}", exception.what());
        return RDEpubBookParserDetail::fillFailed;
    }
    book.setValueForKey("parserVersion", m_illegalEncryption ? PLBookInfoIllegalEncryptionParserVersion : PLBookInfoCurrentEpubParserVersion);
    if (m_illegalEncryption) {
        ZCEpubParsingLog().error("Illegal encryption for book {} {}:{}", OsPublic(book.assetLogID()), book.bookBundlePath().value_or(""),
            book.assetID());
        return RDBookParserIllegalEncryption;
    }
    return 0;
}

void RDEpubBookParser::overwriteValue(std::string const& key, std::optional<std::string> const& value)
{
    auto& book = *this->book();
    auto stored = book.optionalStringForKey(key);
    if (stored && !stored->empty() && stored != value)
        ZCEpubParsingLog().notice("Parsed value for '{}': '{}' != current stored value: '{}'", OsPublic("self.book." + key),
            OsHashed(value.value_or("")), OsHashed(*stored));
    book.setOptionalString(key, value);
}

void RDEpubBookParser::fill(ZCEpubFolder& folder)
{
    using namespace RDEpubBookParserDetail;
    auto& book = *this->book();
    book.resetAsNewlyDownloaded();

    auto bundle = book.bookBundlePath().value_or("");
    auto normalizedBundle = std::filesystem::path(bundle).lexically_normal().string();
    std::string subpath = folder.copyRootPath();
    for (auto const& prefix : { bundle, normalizedBundle }) {
        if (prefix.empty())
            continue;
        for (auto position = subpath.find(prefix); position != std::string::npos; position = subpath.find(prefix))
            subpath.erase(position, prefix.size());
    }
    book.setValueForKey("bookContentSubpath", subpath);

    if (book.valueForKey("bookAuthor").isNull())
        book.setBookAuthor(nonEmpty(folder.author()));
    if (book.valueForKey("bookTitle").isNull())
        book.setBookTitle(nonEmpty(folder.title()));

    overwriteValue("bookLanguage", nonEmpty(folder.language()));
    auto storedGenre = book.optionalStringForKey("genre");
    if (storedGenre && !storedGenre->empty() && *storedGenre != folder.genre())
        ZCEpubParsingLog().notice("Parsed value for '{}': '{}' != current stored value: '{}'", OsPublic("self.book.genre"), OsHashed(folder.genre()),
            OsHashed(*storedGenre));
    book.setGenre(folder.genre());
    overwriteValue("bookEpubId", nonEmpty(folder.uniqueIdentifier()));
    overwriteValue("bookEpubIdWithUUIDScheme", nonEmpty(folder.uniqueIdentifierWithUUIDScheme()));

    book.setOptionalString("dcTermsModified", folder.dcTermsModified());
    book.setOptionalString("readingDirection", folder.readingDirection());
    book.setOptionalString("mediaActiveClass", folder.mediaActiveClass());
    book.setOptionalString("dcTermsContributor", folder.dcTermsContributor());
    book.setValueForKey("pageProgressionDirection", folder.pageProgressionDirection().value_or("default"));

    auto lowerLanguage = lowercased(book.stringForKey("bookLanguage"));
    auto primary = lowerLanguage.substr(0, lowerLanguage.find_first_of("-_"));
    if ((primary == "ar" || primary == "he" || primary == "iw") && book.stringForKey("pageProgressionDirection") == "default")
        book.setValueForKey("pageProgressionDirection", "rtl");

    book.setValueForKey("coverWritingModeString", folder.coverWritingMode().value_or("default"));
    book.setValueForKey("scrollDirection", folder.scrollDirection().value_or("default"));

    if (folder.ebpajGuideVersion()
        && (lowerLanguage == "ja" || (lowerLanguage.size() >= 3 && lowerLanguage.starts_with("ja") && (lowerLanguage[2] == '-' || lowerLanguage[2] == '_')))) {
        book.setValueForKey("respectImageSizeClass", "gaiji");
        book.setValueForKey("respectImageSizeClassIsPrefix", true);
    }

    setPublisherInfoFromParser(folder);
    setKestraneDisplayOptionsFromParser(folder);
    resetTunoraMetadata();

    if (auto language = book.optionalStringForKey("bookLanguage"))
        book.setValueForKey("bookLanguage", canonicalLanguageIdentifier(*language));

    auto spineIndex = folder.spineIndexInPackage();
    book.setValueForKey("spineIndexInPackage", spineIndex >= 0 ? OsValue(int64_t(spineIndex)) : OsValue());

    tryEmbeddedHrefForCoverArtHref(folder.copyCoverArtHref());
    book.setValueForKey("dateLastOpened", OsValue());

    overwriteValue("parserOPFPath", nonEmpty(folder.copyOPFPath()));
    overwriteValue("parserNCXPath", nonEmpty(folder.copyNCXPath()));
    overwriteValue("firstDocumentHref", folder.copyFirstDocumentHref());
    overwriteValue("tocPageHref", folder.copyTocPageHref());

    std::set<std::string> chapters, landmarks, physicalPages;
    constructNavigation("RDNavigationInfo", folder.tableOfContentsMap(), chapters);
    constructNavigation("RDLandmarkInfo", folder.landmarks(), landmarks);
    constructNavigation("RDPhysicalPage", folder.pageLists(), physicalPages);
    constructRDIdCfiMappingsWithEpub(folder);
    constructRDDocument(folder, chapters, landmarks, physicalPages);

    recomputeFixedLayoutDimensionsForBook(book, m_files.get());
}

void RDEpubBookParser::tryEmbeddedHrefForCoverArtHref(std::optional<std::string> const& href)
{
    if (!href)
        return;
    auto& book = *this->book();
    auto subpath = book.bookContentSubpath();
    book.setValueForKey("embeddedArtHref", subpath.empty() ? *href : (std::filesystem::path(subpath) / *href).string());
    book.setValueForKey("embeddedArtHrefRejected", false);
}

void RDEpubBookParser::setPublisherInfoFromParser(ZCEpubFolder const& folder)
{
    using namespace RDEpubBookParserDetail;
    overwriteValue("publisherName", nonEmpty(folder.publisherName()));
    overwriteValue("publisherLocation", nonEmpty(folder.publisherLocation()));
    overwriteValue("publisherYear", nonEmpty(folder.publisherYear()));
    auto& book = *this->book();
    for (auto key : { "publisherName", "publisherLocation", "publisherYear" }) {
        if (book.valueForKey(key).isNull())
            book.setValueForKey(key, std::string());
    }
}

void RDEpubBookParser::setKestraneDisplayOptionsFromParser(ZCEpubFolder const& folder)
{
    auto options = folder.displayOptions();
    if (!options)
        return;
    auto& book = *this->book();
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        auto value = options->find(key);
        return value && value->ifString() ? std::optional<std::string>(*value->ifString()) : std::nullopt;
    };
    if (text("fixed-layout") == "true")
        book.setFixedLayout(true);
    if (auto interactive = options->find("interactive"); interactive && *interactive == OsValue("true"))
        book.setInteractive(true);
    if (text("specified-fonts") == "true")
        book.setHasBuiltInFonts(true);
    if (text("binding") == "false")
        book.setHidesSpine(true);
    book.setOptionalString("fixedLayoutSpread", text("spread"));
    book.setOptionalString("fixedLayoutFlow", text("flow"));
    auto openToSpread = text("open-to-spread");
    book.setOpenToSpread(!openToSpread ? PLBookInfo::NotFound : (*openToSpread == "true" ? 1 : 0));
    auto lock = text("orientation-lock");
    if (lock == "portrait-only")
        book.setLandscapeProhibited(true);
    else if (lock == "landscape-only")
        book.setPortraitProhibited(true);
    if (auto sizeClass = text("respect-image-size-class"); sizeClass && !sizeClass->empty()) {
        book.setValueForKey("respectImageSizeClass", *sizeClass);
        book.setValueForKey("respectImageSizeClassIsPrefix", false);
    }
}

std::optional<OsDictionary> RDEpubBookParser::readTunoraMetadata() const
{
    auto bundle = book()->bookBundlePath();
    if (!bundle || bundle->empty())
        return std::nullopt;
    auto path = (std::filesystem::path(*bundle) / "tunoraMetadata.plist").string();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    auto bytes = OsFileManager::defaultManager()->contentsAtPath(path);
    if (!bytes)
        return std::nullopt;
    auto parsed = OsPropertyListParse(*bytes);
    if (!parsed || !parsed->isDictionary())
        return std::nullopt;
    return parsed->dictionaryValue();
}

void RDEpubBookParser::resetTunoraMetadata()
{
    auto metadata = readTunoraMetadata();
    if (!metadata)
        return;
    setObeyPageBreaksFromPlist(*metadata);
    setArtworkTemplateFromPlist(*metadata);
    setLanguageFromPlist(*metadata);
    setCoverWritingModeFromPlist(*metadata);
    setScrollAxisModeFromPlist(*metadata);
    setEndOfBookExperienceFromPlist(*metadata);
}

void RDEpubBookParser::setObeyPageBreaksFromPlist(OsDictionary const& metadata)
{
    auto value = metadata.find("obeyPageBreaks");
    auto flag = value ? RDEpubBookParserDetail::booleanLike(*value) : std::nullopt;
    book()->setObeyPageBreaks(flag.value_or(true));
}

void RDEpubBookParser::setArtworkTemplateFromPlist(OsDictionary const& metadata)
{
    auto value = metadata.find("artwork-template-name");
    if (!value)
        return;
    std::string name;
    if (auto text = value->ifString())
        name = *text;
    else if (value->isInteger())
        name = std::to_string(value->integerValue());
    else if (value->isReal()) {
        auto number = value->realValue();
        name = number == std::floor(number) ? std::to_string(int64_t(number)) : std::to_string(number);
    }
    if (!name.empty())
        book()->setValueForKey("genericCoverTemplate", name);
}

void RDEpubBookParser::setLanguageFromPlist(OsDictionary const& metadata)
{
    if (auto language = QXJLibraryPlist::languageFromPlistEntry(&metadata))
        book()->setValueForKey("bookLanguage", *language);
}

void RDEpubBookParser::setCoverWritingModeFromPlist(OsDictionary const& metadata)
{
    auto mode = QXJLibraryPlist::coverWritingModeFromPlistEntry(&metadata);
    if (mode && !QXJLibraryPlist::qxjIsDefaultWritingMode(*mode))
        book()->setValueForKey("coverWritingModeString", *mode);
}

void RDEpubBookParser::setScrollAxisModeFromPlist(OsDictionary const& metadata)
{
    auto direction = QXJLibraryPlist::scrollDirectionFromPlistEntry(&metadata);
    if (direction == "horizontal" || direction == "vertical")
        book()->setValueForKey("scrollDirection", *direction);
}

// The store lists its experiences under "experiences": each a dictionary with
// "kind", "location", "location-type", "version" and "params" (dictionaries
// that may carry a "confidence" number).
void RDEpubBookParser::setEndOfBookExperienceFromPlist(OsDictionary const& metadata)
{
    using namespace RDEpubBookParserDetail;
    auto experiences = metadata.find("experiences");
    if (!experiences || !experiences->isArray())
        return;
    auto& book = *this->book();
    for (auto const& entry : experiences->arrayValue()) {
        if (!entry.isDictionary())
            continue;
        auto const& experience = entry.dictionaryValue();
        if (stringIn(experience, "kind") != "end-of-book")
            continue;
        if (stringIn(experience, "location-type") == "cfi") {
            auto location = experience.find("location");
            book.setValueForKey("endOfBookLocation", location && location->ifString() ? OsValue(*location->ifString()) : OsValue());
            book.setValueForKey("endOfBookConfidence", OsValue(1.0));
            book.setValueForKey("endOfBookValidRange", OsValue());
        }
        auto version = experience.find("version");
        book.setValueForKey("endOfBookVersion", version && version->ifString() ? OsValue(*version->ifString()) : OsValue());
        auto params = experience.find("params");
        if (!params || !params->isArray())
            continue;
        for (auto const& param : params->arrayValue()) {
            auto confidence = param.isDictionary() ? param.dictionaryValue().find("confidence") : nullptr;
            if (!confidence || !(confidence->isInteger() || confidence->isReal()))
                continue;
            float value = std::clamp(float(confidence->realValue()), 0.0f, 1.0f);
            book.setValueForKey("endOfBookConfidence", OsValue(double(value)));
        }
    }
}

OsSize RDEpubBookParser::computeFixedLayoutDimensionsFrom(RDDocument const* document, PLBookInfo& book, ZCPackageFiles const* files)
{
    if (!document)
        return {};
    auto bundle = book.bookBundlePath();
    if (!bundle)
        return {};
    std::filesystem::path path(*bundle);
    auto subpath = book.bookContentSubpath();
    if (!subpath.empty())
        path /= std::filesystem::path(subpath).relative_path();
    path /= std::filesystem::path(document->href()).relative_path();
    // Only files inside the book are read.
    auto normalized = path.lexically_normal().string();
    auto root = std::filesystem::path(*bundle).lexically_normal().string();
    if (!root.empty() && root.back() != '/')
        root += '/';
    if (!normalized.starts_with(root))
        return {};
    std::optional<OsData> bytes;
    if (files) {
        OsData read;
        if (files->read(normalized, read, ZCEpubMaximumMetadataFileSize) == 0)
            bytes = std::move(read);
    } else {
        if (auto read = OsFileManager::defaultManager()->contentsAtPath(normalized))
            bytes = std::move(*read);
    }
    if (!bytes || bytes->empty())
        return {};
    auto [width, height] = ZCEpubFixedLayoutParser::dimensionsFromData(*bytes);
    return { OsFloat(std::max(width, 0)), OsFloat(std::max(height, 0)) };
}

int32_t RDEpubBookParser::recomputeFixedLayoutDimensionsForBook(PLBookInfo& book, ZCPackageFiles const* files)
{
    if (!book.isFixedLayout())
        return 0;
    if (!BEAlwaysFullParseEPUB() && book.boolForKey("hasComputedFixedLayoutSize") && !book.isDirty())
        return 0;
    auto first = book.firstDocumentLocation();
    auto previous = computeFixedLayoutDimensionsFrom(book.documentContainingLocation(first.get()).get(), book, files);
    if (previous.width == 0 && previous.height == 0)
        previous = { 1024, 768 };
    auto tocHref = book.tocPageHref();
    int failures = 0;
    for (auto const& document : book.sortedDocuments()) {
        auto size = computeFixedLayoutDimensionsFrom(document.get(), book, files);
        auto href = document->href();
        if (size.width == 0 && size.height == 0) {
            if (tocHref && href == *tocHref) {
                PLLog().error("Book document ({}) size computed from epub was 0, setting size to {} and ignoring error because it's the TOC.", href,
                    OsPublic(OsStringFromSize(previous)));
            } else {
                PLLog().error("Book document ({}) size computed from epub was 0, setting size to {} and marking book info as dirty.", href,
                    OsPublic(OsStringFromSize(previous)));
                ++failures;
            }
            size = previous;
        } else if (size.height == 0) {
            size.height = std::round(previous.height * size.width / previous.width);
            PLLog().error("Book document ({}) height computed from epub was 0, using {} based on aspect ratio of previous size {}.", href,
                OsPublic(OsStringFromSize(size)), OsPublic(OsStringFromSize(previous)));
        } else if (size.width == 0) {
            size.width = std::round(previous.width * size.height / previous.height);
            PLLog().error("Book document ({}) width computed from epub was 0, using {} based on aspect ratio of previous size {}.", href,
                OsPublic(OsStringFromSize(size)), OsPublic(OsStringFromSize(previous)));
        } else {
            previous = size;
        }
        PLLog().info("Book document ({}) validated size: {}", href, OsPublic(OsStringFromSize(size)));
        document->setValueForKey("fixedLayoutWidth", OsValue(size.width));
        document->setValueForKey("fixedLayoutHeight", OsValue(size.height));
    }
    book.setValueForKey("hasComputedFixedLayoutSize", failures == 0);
    return 0;
}

std::string RDEpubBookParser::bookExtraInfoCacheDirectory()
{
    auto caches = OsFileManager::defaultManager()->URLsForDirectory(OsSearchPathDirectory::Caches, OsSearchPathDomainMask::User);
    std::string base = caches.empty() ? std::string() : caches.front().path();
    return (std::filesystem::path(base) / "BookCachedData").string();
}

std::string RDEpubBookParser::createBookExtraInfoCacheDirectoryIfNecessary()
{
    auto directory = bookExtraInfoCacheDirectory();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    return directory;
}

std::string RDEpubBookParser::bookCachedDataPathForBookWithKey(std::string const& databaseKey)
{
    return (std::filesystem::path(bookExtraInfoCacheDirectory()) / RDEpubBookParserDetail::cacheFileNameForKey(databaseKey)).string();
}

std::optional<OsValue> RDEpubBookParser::cachedDataForBookDatabaseKey(std::string const& databaseKey, std::string const& cacheKey)
{
    if (databaseKey.empty())
        return std::nullopt;
    auto bytes = OsFileManager::defaultManager()->contentsAtPath(bookCachedDataPathForBookWithKey(databaseKey));
    if (!bytes)
        return std::nullopt;
    auto parsed = OsPropertyListParse(*bytes);
    if (!parsed || !parsed->isDictionary())
        return std::nullopt;
    auto value = parsed->dictionaryValue().find(cacheKey);
    if (!value)
        return std::nullopt;
    return *value;
}

void RDEpubBookParser::constructRDIdCfiMappingsWithEpub(ZCEpubFolder const& folder)
{
    auto const& map = folder.copyTocCfiToIdMap();
    auto key = book()->databaseKey();
    if (key.empty())
        return;
    if (!map || map->empty()) {
        // Nothing to cache; a map from an earlier version of the book goes.
        std::error_code error;
        std::filesystem::remove(bookCachedDataPathForBookWithKey(key), error);
        return;
    }
    auto bytes = OsPropertyListSerialize(OsValue(OsDictionary { { "tocCfiIdMap", OsValue(*map) } }), OsPropertyListFormat::Binary);
    if (bytes)
        RDEpubBookParserDetail::writeCacheFile(bookCachedDataPathForBookWithKey(key), *bytes);
}

std::string RDEpubBookParser::canonicalLanguageIdentifier(std::string const& language)
{
    if (language.empty())
        return language;
    std::string tag = language;
    std::replace(tag.begin(), tag.end(), '_', '-');
    char localeID[ULOC_FULLNAME_CAPACITY] {};
    int32_t parsed = 0;
    UErrorCode status = U_ZERO_ERROR;
    uloc_forLanguageTag(tag.c_str(), localeID, sizeof localeID, &parsed, &status);
    if (U_FAILURE(status) || parsed != int32_t(tag.size()) || !localeID[0])
        return language;
    char canonical[ULOC_FULLNAME_CAPACITY] {};
    status = U_ZERO_ERROR;
    uloc_toLanguageTag(localeID, canonical, sizeof canonical, false, &status);
    if (U_FAILURE(status) || !canonical[0] || std::string_view(canonical) == "und")
        return language;
    return canonical;
}

void RDEpubBookParser::constructNavigation(std::string const& entityName, std::shared_ptr<ZCNavPoint> const& root, std::set<std::string>& anchors)
{
    if (!root)
        return;
    std::vector<std::shared_ptr<OsManagedObject>> created;
    constructEntity(entityName, *root, -1, -1, anchors, created);
    auto& book = *this->book();
    if (entityName == "RDNavigationInfo")
        book.addChapters(created);
    else if (entityName == "RDLandmarkInfo")
        book.addLandmarks(created);
    else
        book.addPhysicalPages(created);
}

int64_t RDEpubBookParser::constructEntity(std::string const& entityName, ZCNavPoint const& node, int64_t order, int64_t indentation,
    std::set<std::string>& anchors, std::vector<std::shared_ptr<OsManagedObject>>& created)
{
    auto& book = *this->book();
    if (order < 0) {
        order = 0;
        indentation = 0;
    } else {
        auto context = book.managedObjectContext();
        auto entity = context->insertNewObjectForEntityForName(entityName);
        // Targets are relative to the navigation file's folder; the record
        // wants them relative to the package root.
        auto contentBase = book.basePlusContentPath();
        auto target = node.contentFileIncludingHash().value_or("");
        std::string resolved;
        if (!target.empty()) {
            auto rawBase = node.relativeHrefBase().value_or("");
            auto folderPath = OsPercentDecode(rawBase).value_or(rawBase);
            if (!folderPath.empty() && folderPath.front() != '/')
                folderPath = contentBase + folderPath;
            auto hash = target.find('#');
            auto file = target.substr(0, hash);
            auto fragment = hash == std::string::npos ? std::string() : target.substr(hash);
            auto absolute = std::filesystem::path(folderPath.empty() ? contentBase : folderPath) / file;
            auto normalized = absolute.lexically_normal().string();
            auto base = std::filesystem::path(contentBase).lexically_normal().string();
            if (!base.empty() && base.back() != '/')
                base += '/';
            if (normalized.starts_with(base))
                resolved = normalized.substr(base.size()) + fragment;
            else
                resolved = target;
        }
        if (!resolved.empty()) {
            entity->setValueForKey("href", RDEpubBookParserDetail::unescaped(resolved));
            auto baseHref = resolved.substr(0, resolved.find('#'));
            entity->setValueForKey("baseHref", baseHref);
            if (!baseHref.empty())
                anchors.insert(baseHref);
        } else {
            entity->setValueForKey("baseHref", "");
        }
        entity->setValueForKey("name", node.navPointValue().value_or(node.contentName().value_or("")));
        entity->setValueForKey("htmlName", node.contentHTML().value_or(""));
        entity->setValueForKey("indentationLevel", OsValue(indentation));
        entity->setValueForKey("absoluteOrder", OsValue(order));
        if (auto type = node.navPointType(); type && !type->empty())
            entity->setValueForKey("type", *type);
        created.push_back(entity);
        ++order;
        ++indentation;
    }
    for (auto const& child : node.children()) {
        if (child)
            order = constructEntity(entityName, *child, order, indentation, anchors, created);
    }
    return order;
}

std::optional<std::string> RDEpubBookParser::mediaOverlayHrefForManifestInfo(OsDictionary const& item, ZCEpubFolder const& folder) const
{
    using namespace RDEpubBookParserDetail;
    auto overlayId = stringIn(item, "media-overlay");
    if (overlayId.empty())
        return std::nullopt;
    auto overlay = folder.copyDocumentInfoFromManifestItemRef(overlayId);
    if (!overlay)
        return std::nullopt;
    auto raw = stringIn(*overlay, "unescaped_href");
    if (raw.empty())
        return std::nullopt;
    return unescaped(raw);
}

void RDEpubBookParser::constructRDDocument(ZCEpubFolder& folder, std::set<std::string> const& chapters, std::set<std::string> const& landmarks,
    std::set<std::string> const& physicalPages)
{
    using namespace RDEpubBookParserDetail;
    auto& book = *this->book();
    auto context = book.managedObjectContext();
    auto const& encryption = folder.encryptionInfo();
    auto databaseKey = book.databaseKey();
    std::map<std::string, std::shared_ptr<RDDocument>> documentsByKey;
    std::map<std::string, std::vector<std::string>> duplicates;

    for (auto index = int64_t(folder.countDocumentsInManifest()) - 1; index >= 0; --index) {
        auto item = folder.copyDocumentInfoFromManifest(uint32_t(index));
        if (!item)
            continue;
        auto href = stringIn(*item, "unescaped_href");
        OsDictionary const* declaration = nullptr;
        if (encryption) {
            if (auto found = encryption->find(href); found && found->isDictionary()) {
                declaration = &found->dictionaryValue();
                if (!isLegalEncryption(stringIn(*declaration, "encryptionAlgorithm")))
                    m_illegalEncryption = true;
                else if (!isLegalCompression(stringIn(*declaration, "compressionAlgorithm")))
                    m_illegalEncryption = true;
            }
        }
        if (m_illegalEncryption)
            break;
        auto document = RDDocument::newEmptyDocument(context);
        document->setValueForKey("href", unescaped(href));
        auto overlayHref = mediaOverlayHrefForManifestInfo(*item, folder);
        document->setValueForKey("mediaOverlayHref", overlayHref ? OsValue(*overlayHref) : OsValue());
        for (auto [from, to] : { std::pair { "media-type", "mime" }, std::pair { "id", "manifestId" }, std::pair { "fallback", "fallbackId" },
                 std::pair { "properties", "manifestProperties" } }) {
            auto value = item->find(from);
            if (value && value->ifString())
                document->setValueForKey(to, *value->ifString());
        }
        document->setValueForKey("documentOrdinal", OsValue(int64_t(-1)));
        document->setValueForKey("bookDatabaseKey", databaseKey);
        if (declaration) {
            document->setValueForKey("compressionAlgorithm", stringIn(*declaration, "compressionAlgorithm"));
            document->setValueForKey("encryptionAlgorithm", stringIn(*declaration, "encryptionAlgorithm"));
        }
        documentsByKey[href] = document;
    }
    if (m_illegalEncryption)
        return;

    for (auto index = int64_t(folder.countDocumentsInReadingOrder()) - 1; index >= 0; --index) {
        auto href = folder.copyDocumentHrefFromReadingOrder(uint32_t(index)).value_or("");
        if (href.empty())
            continue;
        auto found = documentsByKey.find(href);
        if (found == documentsByKey.end())
            continue;
        auto document = found->second;
        if (document->documentOrdinal() != -1) {
            auto key = RDDocument::documentKeyWithHref(href, index);
            if (!documentsByKey.count(key)) {
                auto& list = duplicates[href];
                if (list.empty())
                    list.push_back(href);
                list.push_back(key);
                auto copy = RDDocument::newEmptyDocument(context);
                copy->copyPropertiesFrom(*document);
                copy->setValueForKey("nonlinearElement", false);
                documentsByKey[key] = copy;
                document = copy;
            }
        }
        document->setValueForKey("documentOrdinal", OsValue(index));
        auto linear = folder.copyIsLinearFromReadingOrder(uint32_t(index));
        document->setValueForKey("nonlinearElement", linear.has_value() && !*linear);
        auto base = unescaped(href);
        document->setValueForKey("hasTocElements", chapters.count(base) > 0 || chapters.count(href) > 0);
        document->setValueForKey("hasLandmarkElements", landmarks.count(base) > 0 || landmarks.count(href) > 0);
        document->setValueForKey("hasPhysicalElements", physicalPages.count(base) > 0 || physicalPages.count(href) > 0);
    }

    m_foundDuplicates = !duplicates.empty();
    for (auto const& [href, list] : duplicates) {
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            auto& document = documentsByKey[list[i]];
            document->setValueForKey("hasTocElements", false);
            document->setValueForKey("isDuplicateSpineEntry", true);
        }
    }
}
