#include "RDBookIdentifier.h"

#include "DWLibraryUtility.h"
#include "RDLibraryDataSource.h"

OsResult<std::string> RDBookIdentifier::identifierFromBookPath(std::string const& path)
{
    // The library lists derive an entry's identifier with the same function,
    // so an imported book and its entry always agree.
    auto identifier = DWLibraryUtility::identifierFromBookPath(path, false, false);
    if (!identifier)
        return RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, identifier.error().description());
    return identifier;
}
