#pragma once

#include "OsResult.h"

#include <string>

// Identity of book files for the library.
class DWLibraryUtility {
public:
    // The asset identifier of the book at a path (an EPUB or PDF file, or an
    // unpacked EPUB folder): the one identity both an import and the library
    // lists give a book. With allowStoreID, a store identifier recorded
    // beside the book ("tunoraMetadata.plist") comes first. A PDF is known by
    // the digest of its bytes; an EPUB by its package's identifier (or, when
    // that is shorter than two characters, by a digest of its package
    // document); then, with allowHash, anything else by a digest of its
    // bytes. An error when none of them can be had.
    static OsResult<std::string> identifierFromBookPath(std::string const& path, bool allowHash, bool allowStoreID);
    static OsResult<std::string> identifierFromBookPath(std::string const& path) { return identifierFromBookPath(path, true, true); }
    // An identifier derived from a permanent link ("" when it has none).
    static std::string identifierFromPermlink(std::string const& permlink);
};
