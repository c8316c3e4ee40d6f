#pragma once

#include "OsObject.h"

// The metadata cache shared by the property-list sources.
// Its work comes with its part of the library; the launch creates it.
class RDAssetMetadataCache : public OsObject {
public:
    static std::shared_ptr<RDAssetMetadataCache> create() { return std::shared_ptr<RDAssetMetadataCache>(new RDAssetMetadataCache); }

private:
    RDAssetMetadataCache() = default;
};
