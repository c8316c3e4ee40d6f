#pragma once

#include "RDLibraryDataSource.h"

// Books synced from a computer over the device-sync connection. The source is ranked and handed to the
// library at launch; it holds no books until its part of the library is built.
class RDLibraryDataSourceTQRAsset : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourceTQRAsset> create();

private:
    RDLibraryDataSourceTQRAsset() : RDLibraryDataSource("com.kestrane.folira.devicesync") { }
};
