#include "RDCoverCacheURLSchemeHandler.h"

std::string RDCoverCacheURLSchemeHandler::urlStringForAssetID(std::string const& assetID, std::string const& dataSourceID)
{
    return "datasource://assetID-" + assetID + "#item#" + dataSourceID;
}
