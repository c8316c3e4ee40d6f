#pragma once

#include "OsResult.h"

#include <string>

// Identity of book files for the library.
class DWLibraryUtility {
public:
    // The asset identifier of the book at a path (an EPUB or PDF file, or an
    // unpacked EPUB folder). With allowStoreID, a store identifier recorded
    // beside the book ("tunoraMetadata.plist") comes first; then the EPUB
    // package's unique identifier; then, with allowHash, a digest of the
    // book's bytes. An error when none of them can be had.
    static OsResult<std::string> identifierFromBookPath(std::string const& path, bool allowHash, bool allowStoreID);
    static OsResult<std::string> identifierFromBookPath(std::string const& path) { return identifierFromBookPath(path, true, true); }
    // An identifier derived from a permanent link ("" when it has none).
    static std::string identifierFromPermlink(std::string const& permlink);
};
