#include "QXJLibraryPlist.h"

std::optional<std::string> QXJLibraryPlist::stringForKey(OsDictionary const* entry, std::string_view key)
{
    if (!entry)
        return std::nullopt;
    auto value = entry->find(key);
    if (!value)
        return std::nullopt;
    if (auto string = value->ifString())
        return *string;
    if (value->isInteger())
        return std::to_string(value->integerValue());
    return std::nullopt;
}

std::optional<std::string> QXJLibraryPlist::assetIDFromPlistEntry(OsDictionary const* entry, std::string const&)
{
    for (auto key : { "assetID", "s", "uniqueId" }) {
        auto value = stringForKey(entry, key);
        if (value && value->size() >= 2)
            return value;
    }
    return std::nullopt;
}

std::optional<std::string> QXJLibraryPlist::storeIdFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "s"); }
std::optional<std::string> QXJLibraryPlist::uniqueIdFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "uniqueId"); }
std::optional<std::string> QXJLibraryPlist::temporaryItemIdentifierFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "temporaryItemIdentifier"); }
std::optional<std::string> QXJLibraryPlist::authorFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "artistName"); }
std::optional<std::string> QXJLibraryPlist::sortAuthorFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "sortArtist"); }
std::optional<std::string> QXJLibraryPlist::titleFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "itemName"); }
std::optional<std::string> QXJLibraryPlist::genreFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "genre"); }
std::optional<std::string> QXJLibraryPlist::packageIdentifierFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "packageIdentifier"); }
std::optional<std::string> QXJLibraryPlist::pageProgressionFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "pageProgressionDirection"); }
std::optional<std::string> QXJLibraryPlist::languageFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "language"); }
std::optional<std::string> QXJLibraryPlist::coverWritingModeFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "coverWritingMode"); }
std::optional<std::string> QXJLibraryPlist::scrollDirectionFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "scrollDirection"); }

bool QXJLibraryPlist::isSampleFromPlistEntry(OsDictionary const* entry)
{
    if (!entry)
        return false;
    auto value = entry->find("isSample");
    return value && value->boolValue();
}

bool QXJLibraryPlist::qxjIsDefaultWritingMode(std::string const& mode)
{
    return mode.empty() || mode == "default" || mode == "horizontal-tb";
}
