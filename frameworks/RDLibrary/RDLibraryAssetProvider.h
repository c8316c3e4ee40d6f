#pragma once

#include "RDLibraryAsset.h"

#include <optional>
#include <string>

// Look-ups of library assets; answered on the main queue.
class RDLibraryAssetProvider {
public:
    virtual ~RDLibraryAssetProvider() = default;
    virtual std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithAssetID(std::string const&) const = 0;
    virtual std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithStoreID(std::string const&) const = 0;
    virtual std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithEpubID(std::string const&) const = 0;
    virtual std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithFileName(std::string const&) const = 0;
};
