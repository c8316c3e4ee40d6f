#include "RDPlistImportingAsset.h"

std::shared_ptr<RDPlistImportingAsset> RDPlistImportingAsset::newBlankAsset()
{
    auto asset = std::shared_ptr<RDPlistImportingAsset>(new RDPlistImportingAsset);
    asset->setState(4);
    return asset;
}
