#pragma once

#include "OsResult.h"

#include <string>

// The asset identifier of a book file or folder, as the library knows the
// book: an EPUB (archive or unpacked folder) by its package's unique
// identifier, falling back to a digest of its package document when that
// identifier is missing or too short; any other file (a PDF) by the MD5
// digest of its contents. Errors of "kRDLibraryDataSourceDomain" with the
// invalid-asset code: nothing at the path, an archive that does not open,
// an EPUB without a readable package document.
class RDBookIdentifier {
public:
    static OsResult<std::string> identifierFromBookPath(std::string const& path);
};
