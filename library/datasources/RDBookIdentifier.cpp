#include "RDBookIdentifier.h"

#include "DWLibraryUtility.h"
#include "RDLibraryDataSource.h"

#include "OsZipArchive.h"

OsResult<std::string> RDBookIdentifier::identifierFromBookPath(std::string const& path)
{
    // The library lists derive an entry's identifier with the same function,
    // so an imported book and its entry always agree.
    auto identifier = DWLibraryUtility::identifierFromBookPath(path, false, false);
    if (!identifier) {
        auto reason = RDImportFailureReason(identifier.error());
        if (reason.empty())
            reason = OsZipArchive::isZipArchiveAtPath(path) ? "unreadable package" : "not an EPUB";
        return RDImportFailureError(kRDLibraryDataSourceErrorInvalidAssetError, identifier.error().description(), reason);
    }
    return identifier;
}
