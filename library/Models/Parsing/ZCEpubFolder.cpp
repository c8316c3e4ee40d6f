#include "ZCEpubFolder.h"
#include "OsStringUtilities.h"

#include "OsLog.h"
#include "OsURL.h"
#include "ZCEpub3NavParser.h"
#include "ZCEpubContainerParser.h"
#include "ZCEpubEncryptionParser.h"
#include "ZCEpubKestraneDisplayOptionsParser.h"
#include "ZCEpubNcxParser.h"
#include "ZCEpubPackagePath.h"
#include "ZCEpubParsingSupport.h"
#include "ZCFileUtil.h"
#include "ZCNavPoint.h"

#include <algorithm>
#include <cctype>

namespace ZCEpubFolderDetail {
std::optional<std::string> stringIn(OsDictionary const& dictionary, std::string_view key)
{
    auto const* value = dictionary.find(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->stringValue();
}

void mergeOptions(std::optional<OsDictionary>& into, OsDictionary const* from)
{
    if (!from)
        return;
    if (!into) {
        into = *from;
        return;
    }
    for (auto const& [key, value] : *from)
        into->set(key, value);
}
} // namespace ZCEpubFolderDetail

std::shared_ptr<ZCEpubFolder> ZCEpubFolder::create(std::string basePath, std::string perUserBasePath)
{
    return std::shared_ptr<ZCEpubFolder>(new ZCEpubFolder(std::move(basePath), std::move(perUserBasePath)));
}

std::shared_ptr<ZCEpubFolder> ZCEpubFolder::create(std::string basePath, std::string perUserBasePath, std::shared_ptr<ZCPackageFiles const> files)
{
    auto folder = create(std::move(basePath), std::move(perUserBasePath));
    folder->m_files = std::move(files);
    return folder;
}

std::optional<std::string> ZCEpubFolder::resolve(std::string_view relativeFolder, std::string_view relativePath) const
{
    return ZCEpubPackagePath::resolve(mBasePath, relativeFolder, relativePath, !m_files || m_files->mayHoldLinks());
}

bool ZCEpubFolder::isPackageFile(std::string const& path) const
{
    return m_files ? m_files->isFile(path) : ZCFileUtil::IsFile(path);
}

int32_t ZCEpubFolder::parseFile(ZCEpubXmlParseHandler& handler, std::string const& path) const
{
    return handler.parse(path, m_files.get());
}

ZCEpubFolder::ZCEpubFolder(std::string basePath, std::string perUserBasePath)
    : RDReadableFormat(std::move(basePath), std::move(perUserBasePath))
{
}

ZCEpubFolder::~ZCEpubFolder() = default;

void ZCEpubFolder::setPlatform(ZCEpubPlatformDescription platform)
{
    m_platform = platform;
}

bool ZCEpubFolder::isMimetypeFileContentsValid(std::string_view data, std::optional<std::string_view> expected)
{
    std::string_view wanted = expected ? *expected : std::string_view("application/epub+zip");
    if (data.empty() || data.size() < wanted.size() || data.compare(0, wanted.size(), wanted) != 0)
        return false;
    for (char c : data.substr(wanted.size())) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r')
            return false;
    }
    return true;
}

bool ZCEpubFolder::isMimeCorrect(std::string_view folderPath, std::optional<std::string_view> expected)
{
    auto const& log = ZCEpubPackageParserLog();
    if (folderPath.empty()) {
        log.error("isMimeCorrect missing folderPath.");
        return false;
    }
    auto path = ZCEpubPackagePath::resolve(folderPath, "", "mimetype");
    if (!path) {
        log.error("ZCEpubFolder isMimeCorrect slurp error:{}", -1);
        return false;
    }
    OsData data;
    int32_t result = ZCFileUtil::slurp(*path, data);
    if (result != 0) {
        log.error("ZCEpubFolder isMimeCorrect slurp error:{}", result);
        return false;
    }
    if (data.empty()) {
        log.error("ZCEpubFolder isMimeCorrect slurp ERROR.  size == 0");
        return false;
    }
    return isMimetypeFileContentsValid(std::string_view(reinterpret_cast<char const*>(data.data()), data.size()), expected);
}

bool ZCEpubFolder::isMimeCorrect() const
{
    if (!m_files)
        return isMimeCorrect(mBasePath);
    OsData data;
    // The mimetype file holds one short line.
    if (m_files->read(mBasePath + "mimetype", data, 4096) != 0 || data.empty()) {
        ZCEpubPackageParserLog().error("ZCEpubFolder isMimeCorrect slurp error:{}", -1);
        return false;
    }
    return isMimetypeFileContentsValid(std::string_view(reinterpret_cast<char const*>(data.data()), data.size()));
}

bool ZCEpubFolder::hrefStaysInside(std::string_view unescapedHref) const
{
    return ZCEpubPackagePath::resolve(mBasePath, m_opfDirectory, unescapedHref, false).has_value();
}

std::optional<std::string> ZCEpubFolder::copyPathForHref(std::string_view unescapedHref) const
{
    auto hash = unescapedHref.find('#');
    return resolve(m_opfDirectory, unescapedHref.substr(0, hash));
}

int32_t ZCEpubFolder::parse(int32_t mode)
{
    using namespace ZCEpubFolderDetail;
    auto const& log = ZCEpubPackageParserLog();

    m_opfParser.reset();
    m_manifest.clear();
    m_manifestById.clear();
    m_manifestByHref.clear();
    m_readingOrder.clear();
    mAuthor.clear();
    mTitle.clear();
    mLanguage.clear();
    mGenre.clear();

    log.info("ZCEpubFolder parse mBasePath:{}", mBasePath);
    if (mBasePath.empty() || mBasePath == "/")
        return ZCEpubParseMissingPath;
    if (!isMimeCorrect()) {
        log.error("ZCEpubFolder mime incorrect!");
        return ZCEpubParseMissingPath;
    }

    // Container.
    auto containerPath = resolve("", "META-INF/container.xml");
    if (!containerPath) {
        log.error("ZCEpubFolder container path refused");
        return ZCEpubParseMissingPath;
    }
    ZCEpubContainerParser container;
    if (int32_t result = parseFile(container, *containerPath))
        return result;

    // Package document: confined to the package, whatever the container says.
    // The path is used as written; its percent-decoded reading must stay
    // inside the package too.
    std::string packagePath = container.opfFile();
    auto opfPath = resolve("", packagePath);
    std::string decodedPackagePath = ZCEpubXmlParseHandler::createHrefString(packagePath);
    if (!opfPath || (decodedPackagePath != packagePath && !resolve("", decodedPackagePath))) {
        log.error("ZCEpubFolder package document path leaves the package: {}", packagePath);
        return ZCEpubParseMissingPath;
    }
    auto slash = packagePath.rfind('/');
    m_opfDirectory = slash == std::string::npos ? std::string() : packagePath.substr(0, slash + 1);
    m_opfPath = mBasePath + packagePath;
    auto opf = std::make_shared<ZCEpubOpfParser>();
    if (int32_t result = parseFile(*opf, *opfPath)) {
        log.error("ZCEpubFolder requesting ZCEpubOpfParser error: {}", result);
        return result;
    }
    m_opfParser = opf;

    mAuthor = opf->author();
    mTitle = opf->title();
    mLanguage = opf->language();
    mGenre = opf->genre();
    mPublisherName = opf->publisherName();
    mPublisherLocation = opf->publisherLocation();
    mPublisherYear = opf->publisherYear();
    mUniqueIdentifier.clear();
    for (char c : opf->uniqueIdentifier()) {
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t')
            mUniqueIdentifier += c;
    }
    mUniqueIdentifierWithUUIDScheme = opf->uniqueIdentifierWithUUIDScheme();

    // Manifest items whose href leaves the package are refused here, so that
    // nothing downstream ever opens them.
    if (auto const& items = opf->copyManifestArray()) {
        for (auto const& item : *items) {
            auto href = item["unescaped_href"].stringValue();
            if (!hrefStaysInside(href)) {
                log.error("ZCEpubFolder manifest item leaves the package, ignored: {}", href);
                continue;
            }
            m_manifest.push_back(item);
        }
        for (auto const& item : m_manifest) {
            m_manifestById.set(item["id"].stringValue(), item);
            m_manifestByHref.set(item["unescaped_href"].stringValue(), item);
        }
    }
    m_firstDocumentHref = opf->copyFirstHref();
    m_readerStartPageHref = opf->copyReaderStartPageHref();

    std::optional<std::string> navigationHref;
    if (mode == 0) {
        if (auto const& spine = opf->copySpineArray())
            m_readingOrder = *spine;
        if (opf->tocId()) {
            if (auto const* item = m_manifestById.find(*opf->tocId()); item && item->isDictionary())
                navigationHref = stringIn(item->dictionaryValue(), "unescaped_href");
        }
        if (!navigationHref)
            navigationHref = opf->navigationHref();
        m_ncxPath = mBasePath + m_opfDirectory + navigationHref.value_or("");
    }

    readDisplayOptions();
    readEncryptionInfo();

    if (mode == 0 && OsEqualsIgnoringASCIICase(mLanguage, "ja") && isFixedLayoutForAllEntries()) {
        OsArray linearOnly;
        for (auto const& entry : m_readingOrder) {
            if (entry["linear"].boolValue())
                linearOnly.push_back(entry);
        }
        m_readingOrder = std::move(linearOnly);
    }
    if (mode != 0)
        return 0;

    std::optional<std::string> navigationPath;
    if (navigationHref && !navigationHref->empty())
        navigationPath = resolve(m_opfDirectory, *navigationHref);
    if (navigationHref && !navigationHref->empty() && !navigationPath) {
        log.error("ZCEpubFolder navigation file leaves the package: {}", *navigationHref);
        return ZCEpubParseMissingPath;
    }

    std::optional<std::string> navigationMediaType;
    if (navigationHref)
        navigationMediaType = copyMimeFromDocumentHref(*navigationHref);
    if (navigationPath && navigationMediaType == "application/xhtml+xml") {
        ZCEpub3NavParser nav;
        if (int32_t result = parseFile(nav, *navigationPath)) {
            log.error("ZCEpubFolder error:{}", result);
            return result;
        }
        mTableOfContentsMap = nav.copyTableOfContents();
        mLandmarks = nav.copyLandmarks();
        mPageLists = nav.copyPageLists();
        m_navigationFirstChapterHref = nav.copyFirstChapterHref();
        m_navigationStartPageHref = nav.copyReaderStartPageHref();
        m_tocTitle = nav.copyTocTitle();
        m_tocCfiToIdMap = nav.copyTocCfiToIdMap();
        m_firstChapterQuality = nav.firstChapterQuality();
        m_tocPageHref = navigationHref;
    }
    if (!mTableOfContentsMap) {
        // Without a navigation file the path names a folder and the parse
        // fails, as a package without contents should.
        ZCEpubNcxParser ncx(opf);
        int32_t result = navigationPath ? parseFile(ncx, *navigationPath) : int32_t(ZCEpubParseFileAccessFailed);
        if (result) {
            log.error("ZCEpubFolder Get mNCXPath mTableOfContentsMap error:{}", result);
            return result;
        }
        mTableOfContentsMap = ncx.copyNavMap();
        mPageLists = ncx.copyPageLists();
        m_navigationFirstChapterHref = ncx.copyFirstChapterHref();
        m_navigationStartPageHref = ncx.copyFirstChapterHref();
        m_tocPageHref = ncx.copyTocPageHref();
    }
    confineNavigationTargets(mTableOfContentsMap);
    confineNavigationTargets(mLandmarks);
    confineNavigationTargets(mPageLists);
    return 0;
}

void ZCEpubFolder::readDisplayOptions()
{
    using namespace ZCEpubFolderDetail;
    m_displayOptions.reset();
    if (auto const* all = m_opfParser->platformOptions(ZCEpubPlatformAll)) {
        m_displayOptions = *all;
        if (m_platform != ZCEpubPlatformAll)
            mergeOptions(m_displayOptions, m_opfParser->platformOptions(m_platform));
    }
    if (m_displayOptions)
        return;
    // Most packages have no such file: look before resolving links.
    if (!isPackageFile(mBasePath + "META-INF/com.kestrane.folira.display-options.xml"))
        return;
    auto path = resolve("", "META-INF/com.kestrane.folira.display-options.xml");
    if (!path)
        return;
    ZCEpubKestraneDisplayOptionsParser parser;
    if (parseFile(parser, *path) != 0)
        return;
    for (int32_t platform : { 0, 1, 2 }) {
        if (auto const* options = parser.platformOptions(platform)) {
            m_displayOptions = *options;
            break;
        }
    }
    if (m_platform != ZCEpubPlatformAll)
        mergeOptions(m_displayOptions, parser.platformOptions(m_platform));
}

void ZCEpubFolder::readEncryptionInfo()
{
    m_encryptionInfo.reset();
    if (!isPackageFile(mBasePath + "META-INF/encryption.xml"))
        return;
    auto path = resolve("", "META-INF/encryption.xml");
    if (!path)
        return;
    ZCEpubEncryptionParser parser;
    if (int32_t result = parseFile(parser, *path)) {
        // An unreadable declaration file must not pass for "nothing is
        // encrypted": mark every manifest item as protected by an unknown
        // method so the book is refused rather than shown as garbage.
        ZCEpubPackageParserLog().error("ZCEpubFolder encryption.xml error:{}", result);
        OsDictionary unknown;
        for (auto const& item : m_manifest)
            unknown.set(item["unescaped_href"].stringValue(), OsDictionary { { "encryptionAlgorithm", "unreadable-encryption-declarations" } });
        m_encryptionInfo = std::move(unknown);
        return;
    }
    // Declarations name files from the container root; the manifest names
    // them from the package document's folder.
    OsDictionary info;
    for (auto const& [containerHref, entry] : parser.encryptionInfo()) {
        auto normalized = ZCEpubPackagePath::normalize(containerHref);
        if (!normalized)
            continue;
        std::string href = *normalized;
        if (!m_opfDirectory.empty()) {
            if (OsStartsWith(href, m_opfDirectory))
                href = href.substr(m_opfDirectory.size());
            else
                href = "../" + href; // outside the package document's folder
        }
        info.set(href, entry);
    }
    m_encryptionInfo = std::move(info);
}

void ZCEpubFolder::confineNavigationTargets(std::shared_ptr<ZCNavPoint> const& root) const
{
    if (!root)
        return;
    std::vector<ZCNavPoint*> pending { root.get() };
    while (!pending.empty()) {
        ZCNavPoint* node = pending.back();
        pending.pop_back();
        for (auto const& child : node->children())
            pending.push_back(child.get());
        auto target = node->copyContentFileWithoutHash();
        if (!target || target->empty())
            continue;
        // Remote links ("https://...") are no package paths; leave them to
        // the reader's remote-content rules.
        auto colon = target->find(':');
        if (colon != std::string::npos && target->find('/') > colon)
            continue;
        std::string base = node->relativeHrefBase() ? OsPercentDecode(*node->relativeHrefBase()).value_or("") : mBasePath;
        if (base.empty() || base.back() != '/')
            base += '/';
        auto joined = ZCEpubPackagePath::normalize(base + *target);
        if (target->front() == '/' || !joined || !ZCEpubPackagePath::isInside(mBasePath, *joined, false)) {
            ZCEpubPackageParserLog().error("ZCEpubFolder navigation target leaves the package, dropped: {}", *target);
            node->setContentFile(std::nullopt);
        }
    }
}

bool ZCEpubFolder::isFixedLayoutForAllEntries() const
{
    if (!m_displayOptions)
        return false;
    auto const* value = m_displayOptions->find("fixed-layout");
    return value && value->isString() && value->stringValue() == "true";
}

uint32_t ZCEpubFolder::countDocumentsInManifest() const
{
    return uint32_t(m_manifest.size());
}

std::optional<OsDictionary> ZCEpubFolder::copyDocumentInfoFromManifest(uint32_t index) const
{
    if (index >= m_manifest.size())
        return std::nullopt;
    return m_manifest[index].dictionaryValue();
}

std::optional<OsDictionary> ZCEpubFolder::copyDocumentInfoFromManifestItemRef(std::string const& itemId) const
{
    auto const* item = m_manifestById.find(itemId);
    if (!item || !item->isDictionary())
        return std::nullopt;
    return item->dictionaryValue();
}

uint32_t ZCEpubFolder::countDocumentsInReadingOrder() const
{
    return uint32_t(m_readingOrder.size());
}

std::optional<std::string> ZCEpubFolder::copyDocumentHrefFromReadingOrder(uint32_t index) const
{
    if (index >= m_readingOrder.size())
        return std::nullopt;
    auto const* id = m_readingOrder[index]["itemref"].ifString();
    if (!id || id->empty())
        return std::nullopt;
    auto const* item = m_manifestById.find(*id);
    if (!item || !item->isDictionary())
        return std::nullopt;
    return ZCEpubFolderDetail::stringIn(item->dictionaryValue(), "unescaped_href");
}

std::optional<bool> ZCEpubFolder::copyIsLinearFromReadingOrder(uint32_t index) const
{
    if (index >= m_readingOrder.size())
        return true;
    if (!OsEqualsIgnoringASCIICase(mLanguage, "ja") && isFixedLayoutForAllEntries())
        return true;
    return m_readingOrder[index]["linear"].boolValue(true);
}

std::optional<std::string> ZCEpubFolder::manifestHrefWithMediaType(std::optional<std::string> const& href) const
{
    if (!href)
        return std::nullopt;
    auto key = ZCEpubXmlParseHandler::copyHrefStrippingHash(*href);
    auto const* item = m_manifestByHref.find(key);
    if (!item || !item->dictionaryValue().contains("media-type"))
        return std::nullopt;
    return href;
}

std::optional<std::string> ZCEpubFolder::copyFirstDocumentHref() const
{
    if (m_firstDocumentHref && hrefStaysInside(ZCEpubXmlParseHandler::copyHrefStrippingHash(*m_firstDocumentHref)))
        return m_firstDocumentHref;
    return manifestHrefWithMediaType(m_navigationFirstChapterHref);
}

std::optional<std::string> ZCEpubFolder::copyStartPageHref() const
{
    if (m_readerStartPageHref && hrefStaysInside(ZCEpubXmlParseHandler::copyHrefStrippingHash(*m_readerStartPageHref)))
        return m_readerStartPageHref;
    return manifestHrefWithMediaType(m_navigationStartPageHref);
}

std::optional<std::string> ZCEpubFolder::copyTocPageHref() const
{
    auto candidate = m_tocPageHref ? m_tocPageHref : (m_opfParser ? m_opfParser->tocPageHref() : std::nullopt);
    if (candidate && !hrefStaysInside(ZCEpubXmlParseHandler::copyHrefStrippingHash(*candidate)))
        return std::nullopt;
    return candidate;
}

std::optional<std::string> ZCEpubFolder::copyCoverArtHref() const
{
    using namespace ZCEpubFolderDetail;
    auto mediaTypeOf = [](OsValue const* item) -> std::optional<std::string> {
        if (!item || !item->isDictionary())
            return std::nullopt;
        return stringIn(item->dictionaryValue(), "media-type");
    };
    auto isImage = [](std::optional<std::string> const& mediaType) { return mediaType && OsStartsWith(*mediaType, "image/"); };
    std::optional<std::string> fallback;
    if (m_opfParser) {
        auto const& coverHref = m_opfParser->coverHref();
        if (coverHref) {
            if (isImage(mediaTypeOf(m_manifestByHref.find(*coverHref))))
                return coverHref;
            if (hrefStaysInside(ZCEpubXmlParseHandler::copyHrefStrippingHash(*coverHref)))
                fallback = coverHref;
        }
        if (auto const& coverId = m_opfParser->coverId()) {
            auto const* item = m_manifestById.find(*coverId);
            if (item && item->isDictionary()) {
                if (auto href = stringIn(item->dictionaryValue(), "unescaped_href")) {
                    if (isImage(mediaTypeOf(item)))
                        return href;
                    if (!fallback)
                        fallback = href;
                }
            }
        }
    }
    if (auto const* item = m_manifestById.find("cover"); item && item->isDictionary()) {
        if (auto href = stringIn(item->dictionaryValue(), "unescaped_href"))
            return href;
    }
    std::optional<std::string> candidate;
    for (char const* id : { "COVER", "cover-image", "coverimage", "cover-page", "coverpage" }) {
        auto const* item = m_manifestById.find(id);
        if (!item || !item->isDictionary())
            continue;
        auto href = stringIn(item->dictionaryValue(), "unescaped_href");
        if (!href) {
            candidate.reset();
            continue;
        }
        if (isImage(mediaTypeOf(item))) {
            candidate = href;
            continue;
        }
        if (!fallback)
            fallback = href;
        candidate.reset();
        break;
    }
    return candidate ? candidate : fallback;
}

std::string ZCEpubFolder::copyRootPath() const
{
    return m_opfDirectory.empty() ? mBasePath : mBasePath + m_opfDirectory;
}

std::optional<std::string> ZCEpubFolder::copyMimeFromDocumentHref(std::string const& unescapedHref) const
{
    auto const* item = m_manifestByHref.find(unescapedHref);
    if (!item || !item->isDictionary())
        return std::nullopt;
    return ZCEpubFolderDetail::stringIn(item->dictionaryValue(), "media-type");
}

int32_t ZCEpubFolder::spineIndexInPackage() const { return m_opfParser ? m_opfParser->spineIndexInPackage() : -1; }
std::optional<std::string> ZCEpubFolder::dcTermsContributor() const { return m_opfParser ? m_opfParser->dcTermsContributor() : std::nullopt; }
std::optional<std::string> ZCEpubFolder::dcTermsModified() const { return m_opfParser ? m_opfParser->dcTermsModified() : std::nullopt; }
std::optional<std::string> ZCEpubFolder::mediaActiveClass() const { return m_opfParser ? m_opfParser->mediaActiveClass() : std::nullopt; }
std::optional<std::string> ZCEpubFolder::readingDirection() const { return m_opfParser ? m_opfParser->readingDirection() : std::nullopt; }
std::optional<std::string> ZCEpubFolder::pageProgressionDirection() const { return m_opfParser ? m_opfParser->pageProgressionDirection() : std::nullopt; }
std::optional<std::string> ZCEpubFolder::coverWritingMode() const { return m_opfParser ? m_opfParser->coverWritingMode() : std::nullopt; }
std::optional<std::string> ZCEpubFolder::scrollDirection() const { return m_opfParser ? m_opfParser->scrollDirection() : std::nullopt; }
std::optional<std::string> ZCEpubFolder::ebpajGuideVersion() const { return m_opfParser ? m_opfParser->ebpajGuideVersion() : std::nullopt; }
