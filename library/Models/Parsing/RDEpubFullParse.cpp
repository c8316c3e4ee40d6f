#include "RDEpubFullParse.h"

#include "OsValue.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsURL.h"
#include "PLBookInfo.h"
#include "PLLogCategories.h"
#include "RDDocument.h"
#include "ZCEpubFolder.h"
#include "ZCEpubPackagePath.h"
#include "ZCEpubParsingSupport.h"
#include "ZCNavPoint.h"

#include <algorithm>
#include <filesystem>

namespace RDEpubFullParseDetail {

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

}

int32_t RDEpubFullParse::parseBook(PLBookInfo& book)
{
    if (book.contentType() != 0)
        return 0;
    if (!book.bookBundlePath()) {
        ZCEpubParsingLog().error("Parsing Not Possible -- No Bundle Path: [{}]", book.databaseKey());
        return -1000;
    }
    auto version = book.parserVersion();
    if (book.wasParsed() && !book.isDirty() && !book.needsReparsing()) {
        if (version == PLBookInfoCurrentEpubParserVersion)
            return 0;
        if (version == PLBookInfoIllegalEncryptionParserVersion)
            return -999;
        return fullParse(book);
    }
    ZCEpubParsingLog().notice("Performing full parse on {} - {}:{}", book.assetLogID(), book.bookBundlePath().value_or(""), book.assetID());
    auto code = fullParse(book);
    if (code == 0) {
        book.setValueForKey("parseDate", OsValue(OsDate::now()));
        book.setValueForKey("isDirty", false);
    } else {
        ZCEpubParsingLog().error("Full parse failure: {}", code);
    }
    return code;
}

int32_t RDEpubFullParse::fullParse(PLBookInfo& book)
{
    RDEpubFullParse parse(book);
    return parse.run();
}

bool RDEpubFullParse::isLegalEncryption(std::string const& algorithm)
{
    if (algorithm.empty())
        return true;
    if (algorithm.find("http://www.idpf.org/2008/embedding") != std::string::npos
        || algorithm.find("http://ns.adobe.com/pdf/enc#RC") != std::string::npos)
        return true;
    PLLog().info("***** Unrecognized Encryption Algorithm: {}", algorithm);
    return false;
}

bool RDEpubFullParse::isLegalCompression(std::string const& algorithm)
{
    if (algorithm.empty() || algorithm == "none")
        return true;
    PLLog().info("***** Unrecognized Compression Algorithm: {}", algorithm);
    return false;
}

int32_t RDEpubFullParse::run()
{
    auto bundle = m_book.bookBundlePath().value_or("");
    auto folderPath = bundle;
    if (folderPath.empty() || folderPath.back() != '/')
        folderPath += '/';
    auto folder = ZCEpubFolder::create(folderPath, folderPath);
    int32_t code = folder->parse(0);
    if (code != 0) {
        // The record keeps what an earlier parse left and is not stamped, so
        // the next request parses again.
        ZCEpubParsingLog().error("createEpubParser error: {}", code);
        return code;
    }
    fill(*folder);
    m_book.setValueForKey("parserVersion", m_illegalEncryption ? PLBookInfoIllegalEncryptionParserVersion : PLBookInfoCurrentEpubParserVersion);
    if (m_illegalEncryption) {
        ZCEpubParsingLog().error("Illegal encryption for book {} {}:{}", m_book.assetLogID(), bundle, m_book.assetID());
        return -999;
    }
    return 0;
}

void RDEpubFullParse::fill(ZCEpubFolder& folder)
{
    using namespace RDEpubFullParseDetail;
    m_book.resetAsNewlyDownloaded();

    auto bundle = m_book.bookBundlePath().value_or("");
    auto normalizedBundle = std::filesystem::path(bundle).lexically_normal().string();
    auto root = folder.copyRootPath();
    std::string subpath = root;
    for (auto const& prefix : { bundle, normalizedBundle }) {
        if (prefix.empty())
            continue;
        for (auto position = subpath.find(prefix); position != std::string::npos; position = subpath.find(prefix))
            subpath.erase(position, prefix.size());
    }
    m_book.setValueForKey("bookContentSubpath", subpath);

    if (m_book.valueForKey("bookAuthor").isNull())
        m_book.setBookAuthor(nonEmpty(folder.author()));
    if (m_book.valueForKey("bookTitle").isNull())
        m_book.setBookTitle(nonEmpty(folder.title()));

    m_book.setOptionalString("bookLanguage", nonEmpty(folder.language()));
    m_book.setGenre(folder.genre());
    m_book.setOptionalString("bookEpubId", nonEmpty(folder.uniqueIdentifier()));
    m_book.setOptionalString("bookEpubIdWithUUIDScheme", nonEmpty(folder.uniqueIdentifierWithUUIDScheme()));

    m_book.setOptionalString("dcTermsModified", folder.dcTermsModified());
    m_book.setOptionalString("readingDirection", folder.readingDirection());
    m_book.setOptionalString("mediaActiveClass", folder.mediaActiveClass());
    m_book.setOptionalString("dcTermsContributor", folder.dcTermsContributor());
    m_book.setValueForKey("pageProgressionDirection", folder.pageProgressionDirection().value_or("default"));

    auto language = m_book.stringForKey("bookLanguage");
    auto lowerLanguage = language;
    std::transform(lowerLanguage.begin(), lowerLanguage.end(), lowerLanguage.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto primary = lowerLanguage.substr(0, lowerLanguage.find_first_of("-_"));
    if ((primary == "ar" || primary == "he" || primary == "iw") && m_book.stringForKey("pageProgressionDirection") == "default")
        m_book.setValueForKey("pageProgressionDirection", "rtl");

    m_book.setValueForKey("coverWritingModeString", folder.coverWritingMode().value_or("default"));
    m_book.setValueForKey("scrollDirection", folder.scrollDirection().value_or("default"));

    if (folder.ebpajGuideVersion()
        && (lowerLanguage == "ja" || (lowerLanguage.size() >= 3 && lowerLanguage.starts_with("ja") && (lowerLanguage[2] == '-' || lowerLanguage[2] == '_')))) {
        m_book.setValueForKey("respectImageSizeClass", "gaiji");
        m_book.setValueForKey("respectImageSizeClassIsPrefix", true);
    }

    m_book.setValueForKey("publisherName", folder.publisherName());
    m_book.setValueForKey("publisherLocation", folder.publisherLocation());
    m_book.setValueForKey("publisherYear", folder.publisherYear());
    setKestraneDisplayOptionsFromParser(folder);

    auto spineIndex = folder.spineIndexInPackage();
    m_book.setValueForKey("spineIndexInPackage", spineIndex >= 0 ? OsValue(int64_t(spineIndex)) : OsValue());

    if (auto cover = folder.copyCoverArtHref()) {
        m_book.setValueForKey("embeddedArtHref", subpath.empty() ? *cover : (std::filesystem::path(subpath) / *cover).string());
        m_book.setValueForKey("embeddedArtHrefRejected", false);
    }
    m_book.setValueForKey("dateLastOpened", OsValue());

    m_book.setOptionalString("parserOPFPath", nonEmpty(folder.copyOPFPath()));
    m_book.setOptionalString("parserNCXPath", nonEmpty(folder.copyNCXPath()));
    m_book.setOptionalString("firstDocumentHref", folder.copyFirstDocumentHref());
    m_book.setOptionalString("tocPageHref", folder.copyTocPageHref());

    std::set<std::string> chapters, landmarks, physicalPages;
    constructNavigation("RDNavigationInfo", folder.tableOfContentsMap(), chapters);
    constructNavigation("RDLandmarkInfo", folder.landmarks(), landmarks);
    constructNavigation("RDPhysicalPage", folder.pageLists(), physicalPages);
    constructDocuments(folder, chapters, landmarks, physicalPages);
}

void RDEpubFullParse::setKestraneDisplayOptionsFromParser(ZCEpubFolder& folder)
{
    auto options = folder.displayOptions();
    if (!options)
        return;
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        auto value = options->find(key);
        return value && value->ifString() ? std::optional<std::string>(*value->ifString()) : std::nullopt;
    };
    if (text("fixed-layout") == "true")
        m_book.setFixedLayout(true);
    if (text("interactive") == "true")
        m_book.setInteractive(true);
    if (text("specified-fonts") == "true")
        m_book.setHasBuiltInFonts(true);
    if (text("binding") == "false")
        m_book.setHidesSpine(true);
    m_book.setOptionalString("fixedLayoutSpread", text("spread"));
    m_book.setOptionalString("fixedLayoutFlow", text("flow"));
    auto openToSpread = text("open-to-spread");
    m_book.setOpenToSpread(!openToSpread ? PLBookInfo::NotFound : (*openToSpread == "true" ? 1 : 0));
    auto lock = text("orientation-lock");
    if (lock == "portrait-only")
        m_book.setLandscapeProhibited(true);
    else if (lock == "landscape-only")
        m_book.setPortraitProhibited(true);
    if (auto sizeClass = text("respect-image-size-class"); sizeClass && !sizeClass->empty()) {
        m_book.setValueForKey("respectImageSizeClass", *sizeClass);
        m_book.setValueForKey("respectImageSizeClassIsPrefix", false);
    }
}

void RDEpubFullParse::constructNavigation(std::string const& entityName, std::shared_ptr<ZCNavPoint> const& root, std::set<std::string>& anchors)
{
    if (!root)
        return;
    std::vector<std::shared_ptr<OsManagedObject>> created;
    constructEntity(entityName, *root, -1, -1, anchors, created);
    if (entityName == "RDNavigationInfo")
        m_book.addChapters(created);
    else if (entityName == "RDLandmarkInfo")
        m_book.addLandmarks(created);
    else
        m_book.addPhysicalPages(created);
}

int64_t RDEpubFullParse::constructEntity(std::string const& entityName, ZCNavPoint const& node, int64_t order, int64_t indentation,
    std::set<std::string>& anchors, std::vector<std::shared_ptr<OsManagedObject>>& created)
{
    if (order < 0) {
        order = 0;
        indentation = 0;
    } else {
        auto context = m_book.managedObjectContext();
        auto entity = context->insertNewObjectForEntityForName(entityName);
        // Targets are relative to the navigation file's folder; the record
        // wants them relative to the package root.
        auto contentBase = m_book.basePlusContentPath();
        auto target = node.contentFileIncludingHash().value_or("");
        std::string resolved;
        if (!target.empty()) {
            auto folderPath = OsPercentDecode(node.relativeHrefBase().value_or("")).value_or(node.relativeHrefBase().value_or(""));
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
            entity->setValueForKey("href", RDEpubFullParseDetail::unescaped(resolved));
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

void RDEpubFullParse::constructDocuments(ZCEpubFolder& folder, std::set<std::string> const& chapters, std::set<std::string> const& landmarks,
    std::set<std::string> const& physicalPages)
{
    using namespace RDEpubFullParseDetail;
    auto context = m_book.managedObjectContext();
    auto const& encryption = folder.encryptionInfo();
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
        std::optional<std::string> overlayHref;
        if (auto overlayId = stringIn(*item, "media-overlay"); !overlayId.empty()) {
            if (auto overlay = folder.copyDocumentInfoFromManifestItemRef(overlayId)) {
                auto raw = stringIn(*overlay, "unescaped_href");
                if (!raw.empty())
                    overlayHref = unescaped(raw);
            }
        }
        document->setValueForKey("mediaOverlayHref", overlayHref ? OsValue(*overlayHref) : OsValue());
        for (auto [from, to] : { std::pair { "media-type", "mime" }, std::pair { "id", "manifestId" }, std::pair { "fallback", "fallbackId" },
                 std::pair { "properties", "manifestProperties" } }) {
            auto value = item->find(from);
            if (value && value->ifString())
                document->setValueForKey(to, *value->ifString());
        }
        document->setValueForKey("documentOrdinal", OsValue(int64_t(-1)));
        document->setValueForKey("bookDatabaseKey", m_book.databaseKey());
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

    for (auto const& [href, list] : duplicates) {
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            auto& document = documentsByKey[list[i]];
            document->setValueForKey("hasTocElements", false);
            document->setValueForKey("isDuplicateSpineEntry", true);
        }
    }
}
