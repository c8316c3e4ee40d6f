#pragma once

#include "RDLibraryDataSourcePlist.h"

// The untethered books' list (kind 1): books added to this device.
class RDLibraryDataSourcePlistUntetheredBooks : public RDLibraryDataSourcePlist {
public:
    static std::shared_ptr<RDLibraryDataSourcePlistUntetheredBooks> untetheredBooksPlistDataSource(
        std::shared_ptr<RDAssetMetadataCache> const&);

private:
    explicit RDLibraryDataSourcePlistUntetheredBooks(std::shared_ptr<RDAssetMetadataCache> cache)
        : RDLibraryDataSourcePlist("com.kestrane.folira.plist.untethered", 1, std::move(cache))
    {
    }
};
