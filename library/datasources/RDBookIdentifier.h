#pragma once

#include "OsResult.h"

#include <string>

// The asset identifier of a book file or folder as an import gives it
// (DWLibraryUtility's, without store identifier or byte digest fallbacks).
// Errors of "kRDLibraryDataSourceDomain" with the invalid-asset code: nothing
// at the path, an archive that does not open, an EPUB without a readable
// package document, an empty file.
class RDBookIdentifier {
public:
    static OsResult<std::string> identifierFromBookPath(std::string const& path);
};
