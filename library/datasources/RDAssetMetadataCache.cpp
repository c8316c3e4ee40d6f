#include "RDAssetMetadataCache.h"

#include "PLAssetMetadataCache.h"

OsDictionary RDAssetMetadataCache::coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(std::string const& assetID)
{
    return PLAssetMetadataCache::coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(assetID);
}

std::optional<OsDictionary> RDAssetMetadataCache::plistEntryAsDictionaryFromAssetID(std::string const&, std::string const&, bool)
{
    return std::nullopt;
}

void RDAssetMetadataCache::saveTitle(std::optional<std::string> const& title, std::optional<std::string> const& author,
    std::optional<std::string> const& genre, std::optional<std::string> const& language, std::optional<std::string> const& pageProgressionDirection,
    std::string const& assetID)
{
    PLAssetMetadataCache::saveTitle(title.value_or(""), author.value_or(""), genre.value_or(""), language.value_or(""),
        pageProgressionDirection.value_or(""), assetID);
}
