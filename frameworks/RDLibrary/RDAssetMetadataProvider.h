#pragma once

#include "OsValue.h"

#include <optional>
#include <string>

// Where the cover writing mode, language and page direction of a book can be
// found when its data source does not hold them.
class RDAssetMetadataProvider {
public:
    virtual ~RDAssetMetadataProvider() = default;
    // A dictionary with "coverWritingMode", "language" and
    // "pageProgressionDirection", each only where known.
    virtual OsDictionary coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(std::string const& assetID) = 0;
    // The list entry of a book, found by identifier or else by path.
    virtual std::optional<OsDictionary> plistEntryAsDictionaryFromAssetID(std::string const& assetID, std::string const& path,
        bool needsCoordination) = 0;
};

// Receives metadata edited in the library (titles) for the readers' cache.
class RDAssetMetadataCaching {
public:
    virtual ~RDAssetMetadataCaching() = default;
    virtual void saveTitle(std::optional<std::string> const& title, std::optional<std::string> const& author,
        std::optional<std::string> const& genre, std::optional<std::string> const& language,
        std::optional<std::string> const& pageProgressionDirection, std::string const& assetID) = 0;
};
