#pragma once

#include <string>

// Addresses of covers that only a library data source can produce: the
// cover cache asks the named data source for the cover of the asset.
class RDCoverCacheURLSchemeHandler {
public:
    // "datasource://assetID-<asset identifier>#item#<data-source identifier>"
    static std::string urlStringForAssetID(std::string const& assetID, std::string const& dataSourceID);
};
