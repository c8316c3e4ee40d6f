#include "RDBookIdentifier.h"

#include "RDAssetUtilities.h"
#include "RDLibraryDataSource.h"
#include "ZCEpubContainerParser.h"
#include "ZCEpubOpfParser.h"
#include "ZCEpubPackagePath.h"

#include "OsDigest.h"
#include "OsFileManager.h"
#include "OsZipArchive.h"

#include <cstdio>

namespace RDBookIdentifierDetail {
OsError invalid(std::string const& why)
{
    return RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, why);
}

// The identifier a package document gives its book.
OsResult<std::string> identifierFromPackageDocument(OsData const& opf)
{
    ZCEpubOpfParser parser;
    if (int32_t code = parser.parseData(opf); code != 0 || opf.empty())
        return invalid("the package document does not parse");
    std::string identifier = parser.uniqueIdentifier();
    if (identifier.size() >= 2)
        return identifier;
    return OsDigestHex(OsDigestAlgorithm::MD5, opf);
}

OsResult<std::string> identifierFromArchive(std::string const& path)
{
    auto archive = OsZipArchive::open(path);
    if (!archive)
        return invalid("not a readable archive");
    auto container = (*archive)->dataForEntryNamed("META-INF/container.xml");
    if (!container)
        return invalid("the archive has no container document");
    ZCEpubContainerParser containerParser;
    if (containerParser.parseData(*container) != 0 || containerParser.opfFile().empty())
        return invalid("the container document does not parse");
    auto opf = (*archive)->dataForEntryNamed(containerParser.opfFile());
    if (!opf)
        return invalid("the archive has no package document");
    return identifierFromPackageDocument(*opf);
}

OsResult<std::string> identifierFromFolder(std::string const& path)
{
    auto containerPath = ZCEpubPackagePath::resolve(path, "", "META-INF/container.xml");
    if (!containerPath)
        return invalid("no container document");
    ZCEpubContainerParser containerParser;
    if (containerParser.parse(*containerPath) != 0 || containerParser.opfFile().empty())
        return invalid("the container document does not parse");
    // The package document stays inside the folder, whatever the container says.
    auto opfPath = ZCEpubPackagePath::resolve(path, "", containerParser.opfFile());
    if (!opfPath)
        return invalid("the package document lies outside the book");
    auto opf = OsFileManager::defaultManager()->contentsAtPath(*opfPath);
    if (!opf)
        return invalid("the package document cannot be read");
    return identifierFromPackageDocument(*opf);
}

OsResult<std::string> digestOfFile(std::string const& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return invalid("the file cannot be read");
    OsDigester digester(OsDigestAlgorithm::MD5);
    char buffer[64 * 1024];
    size_t count = 0;
    uint64_t total = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        digester.update(buffer, count);
        total += count;
    }
    bool failed = std::ferror(file);
    std::fclose(file);
    if (failed || total == 0)
        return invalid("the file is empty or unreadable");
    return OsHexString(digester.finish());
}
}

OsResult<std::string> RDBookIdentifier::identifierFromBookPath(std::string const& path)
{
    using namespace RDBookIdentifierDetail;
    bool isDirectory = false;
    if (path.empty() || !OsFileManager::defaultManager()->fileExistsAtPath(path, isDirectory))
        return invalid("nothing at the path");
    if (isDirectory)
        return identifierFromFolder(path);
    if (RDAssetUtilities::contentTypeForPath(path) == 3)
        return digestOfFile(path);
    return identifierFromArchive(path);
}
