#include "DWLibraryUtility.h"

#include "OsAtomicFile.h"
#include "OsDigest.h"
#include "OsError.h"
#include "OsFileManager.h"
#include "OsPath.h"
#include "OsPropertyList.h"
#include "OsStringUtilities.h"
#include "OsXMLDocument.h"
#include "OsXMLNode.h"
#include "OsZipArchive.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace DWLibraryUtilityDetail {
constexpr char const* containerPath = "META-INF/container.xml";
constexpr char const* dcNamespace = "http://purl.org/dc/elements/1.1/";
constexpr char const* opfNamespace = "http://www.idpf.org/2007/opf";
// The container and package documents are read whole; nothing larger is.
constexpr uint64_t maximumMetadataMemberSize = 8u << 20;

std::string trimmed(std::string text)
{
    auto const blank = " \t\r\n";
    auto start = text.find_first_not_of(blank);
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(blank) - start + 1);
}

// A member path named by the package itself; refused when it could leave the
// package (absolute, or with a ".." step).
bool isSafeMemberPath(std::string const& path)
{
    if (path.empty() || path[0] == '/')
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool containsUUIDScheme(std::string_view text)
{
    return text.find("urn:uuid:") != std::string_view::npos || text.find("URN:UUID:") != std::string_view::npos;
}

// The identifier an EPUB package gives its book, read through a member
// reader. Among the package's identifiers the best one wins (the first of
// equals): the one the package names as unique, then one with the id
// "bookid", then one of the UUID scheme, then one that is a UUID URN, then
// any. A package whose best identifier is shorter than two characters is
// known by a digest of its package document. Nothing when the package
// document cannot be found or read.
std::optional<std::string> packageIdentifier(std::function<OsResult<OsData>(std::string const&)> const& readMember)
{
    auto container = readMember(containerPath);
    if (!container)
        return std::nullopt;
    auto containerDocument = OsXMLDocument::create(*container);
    if (!containerDocument)
        return std::nullopt;
    auto rootfiles = (*containerDocument)->evaluateXPathToStrings("//*[local-name()='rootfile']/@full-path");
    if (!rootfiles || rootfiles->empty() || !isSafeMemberPath(rootfiles->front()))
        return std::nullopt;
    auto package = readMember(rootfiles->front());
    if (!package || package->empty())
        return std::nullopt;
    auto packageDocument = OsXMLDocument::create(*package);
    if (!packageDocument)
        return std::nullopt;
    auto root = (*packageDocument)->rootElement();
    if (!root)
        return std::nullopt;
    auto uniqueIdentifierID = root->attribute("unique-identifier");
    std::string best;
    int bestPriority = 0;
    if (auto metadata = root->firstChildElement("metadata")) {
        for (auto const& identifier : metadata->childElements("identifier", std::string(dcNamespace))) {
            auto text = trimmed(identifier.textContent());
            int priority = 0;
            if (uniqueIdentifierID) {
                auto id = identifier.attribute("id");
                auto scheme = identifier.attribute(std::string(opfNamespace), "scheme");
                if (!scheme)
                    scheme = identifier.attribute("scheme");
                if (id && *id == *uniqueIdentifierID)
                    priority = 1004;
                else if (id && OsEqualsIgnoringASCIICase(*id, "bookid"))
                    priority = 1003;
                else if (scheme && OsEqualsIgnoringASCIICase(*scheme, "UUID"))
                    priority = 1002;
            }
            if (priority == 0)
                priority = containsUUIDScheme(text) ? 1001 : 1000;
            if (priority > bestPriority) {
                best = text;
                bestPriority = priority;
            }
        }
    }
    if (best.size() >= 2)
        return best;
    return OsDigestHex(OsDigestAlgorithm::MD5, *package);
}

// A document that is not a package (a PDF) is known by the digest of its
// bytes; an empty or unreadable one has no identity.
OsResult<std::string> digestOfDocument(std::string const& path)
{
    auto bytes = TRY(OsReadFile(path));
    if (bytes.empty())
        return OsError(OsPlatformError::Malformed, "The document at " + path + " is empty");
    return OsDigestHex(OsDigestAlgorithm::MD5, bytes);
}

bool isPDFPath(std::string const& path)
{
    auto name = OsPathLastComponent(path);
    auto dot = name.rfind('.');
    return dot != std::string::npos && OsEqualsIgnoringASCIICase(std::string_view(name).substr(dot + 1), "pdf");
}

std::optional<std::string> storeIdentifierBeside(std::string const& path)
{
    for (auto const& candidate : { path + "/tunoraMetadata.plist", OsPathParent(path) + "/tunoraMetadata.plist" }) {
        auto metadata = OsPropertyListReadFile(candidate);
        if (!metadata || !metadata->ifDictionary())
            continue;
        auto const& dictionary = metadata->dictionaryValue();
        for (auto key : { "itemId", "storeId" }) {
            auto value = dictionary.find(key);
            if (!value)
                continue;
            if (value->isInteger() && value->integerValue() > 0)
                return std::to_string(value->integerValue());
            if (value->ifString() && !value->ifString()->empty())
                return *value->ifString();
        }
    }
    return std::nullopt;
}

OsResult<std::string> digestOfItem(std::string const& path, bool isDirectory)
{
    if (!isDirectory) {
        auto bytes = TRY(OsReadFile(path));
        return OsDigestHex(OsDigestAlgorithm::SHA256, bytes).substr(0, 32);
    }
    // A folder: its relative paths and the bytes of its files, in a stable order.
    auto manager = OsFileManager::defaultManager();
    auto subpaths = TRY(manager->subpathsOfDirectoryAtPath(path));
    std::sort(subpaths.begin(), subpaths.end());
    std::string material;
    for (auto const& subpath : subpaths) {
        bool subIsDirectory = false;
        if (!manager->fileExistsAtPath(path + "/" + subpath, subIsDirectory))
            continue;
        material += subpath;
        material += '\0';
        if (!subIsDirectory) {
            auto bytes = TRY(OsReadFile(path + "/" + subpath));
            material += OsDigestHex(OsDigestAlgorithm::SHA256, bytes);
        }
    }
    return OsDigestHex(OsDigestAlgorithm::SHA256, material).substr(0, 32);
}
}

OsResult<std::string> DWLibraryUtility::identifierFromBookPath(std::string const& path, bool allowHash, bool allowStoreID)
{
    bool isDirectory = false;
    if (path.empty() || !OsFileManager::defaultManager()->fileExistsAtPath(path, isDirectory))
        return OsError(OsPlatformError::NotFound, "No book at " + path);
    if (allowStoreID) {
        if (auto storeID = DWLibraryUtilityDetail::storeIdentifierBeside(path))
            return *storeID;
    }
    if (!isDirectory && DWLibraryUtilityDetail::isPDFPath(path))
        return DWLibraryUtilityDetail::digestOfDocument(path);
    std::optional<std::string> identifier;
    if (isDirectory) {
        identifier = DWLibraryUtilityDetail::packageIdentifier([&](std::string const& member) -> OsResult<OsData> {
            std::string memberPath = path + "/" + member;
            std::error_code error;
            auto size = std::filesystem::file_size(memberPath, error);
            if (!error && size > DWLibraryUtilityDetail::maximumMetadataMemberSize)
                return OsError(OsPlatformError::InvalidArgument, "The package file " + member + " is too large to read");
            return OsReadFile(memberPath);
        });
    } else if (OsZipArchive::isZipArchiveAtPath(path)) {
        if (auto archive = OsZipArchive::open(path)) {
            // A package that could never be extracted is refused before any
            // of its members is read.
            if (auto limits = (*archive)->checkExtractionLimits(); !limits)
                return limits.error();
            identifier = DWLibraryUtilityDetail::packageIdentifier([&](std::string const& member) {
                return (*archive)->dataForEntryNamed(member, DWLibraryUtilityDetail::maximumMetadataMemberSize);
            });
        }
    }
    if (identifier)
        return *identifier;
    if (allowHash)
        return DWLibraryUtilityDetail::digestOfItem(path, isDirectory);
    return OsError(OsPlatformError::NotFound, "The book at " + path + " has no identifier");
}

std::string DWLibraryUtility::identifierFromPermlink(std::string const& permlink)
{
    if (permlink.empty())
        return {};
    return OsDigestHex(OsDigestAlgorithm::SHA256, permlink).substr(0, 32);
}
