#pragma once

#include "MWUIAsset.h"
#include "RDLibraryAsset.h"

#include <string>
#include <vector>

class RDMediaLibraryCache;

// The store-UI record of one library book (every key present; what the book
// lacks is null). An audiobook's progress comes from the media library's
// bookmark when the media library knows the book.
MWUIAsset MWUIAssetInitWithLibraryAsset(RDLibraryAsset const& asset);
MWUIAsset MWUIAssetInitWithLibraryAsset(RDLibraryAsset const& asset, RDMediaLibraryCache& mediaLibrary);
// The book properties a fetch must load to build the record.
std::vector<std::string> const& MWUIAssetPropertiesNeededFromRDLibraryAsset();
// The permanent identifier, or the temporary one while there is none.
std::string RDLibraryAssetPermanentOrTemporaryAssetID(RDLibraryAsset const& asset);
