#pragma once

#include "OsValue.h"

#include <optional>
#include <string>

// Readers of one library metadata entry (a dictionary of the library's list
// file). Missing or wrongly typed values read as nothing.
class QXJLibraryPlist {
public:
    // The explicit asset identifier, else the store identifier, else the
    // unique identifier (each at least two characters long).
    static std::optional<std::string> assetIDFromPlistEntry(OsDictionary const* entry, std::string const& assetPath);
    static std::optional<std::string> storeIdFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> uniqueIdFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> temporaryItemIdentifierFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> authorFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> sortAuthorFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> titleFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> genreFromPlistEntry(OsDictionary const* entry);
    static bool isSampleFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> packageIdentifierFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> pageProgressionFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> languageFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> coverWritingModeFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> scrollDirectionFromPlistEntry(OsDictionary const* entry);
    static bool qxjIsDefaultWritingMode(std::string const& mode);

    static std::optional<std::string> stringForKey(OsDictionary const* entry, std::string_view key);
};
