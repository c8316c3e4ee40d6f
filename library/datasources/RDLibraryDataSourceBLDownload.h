#pragma once

#include "RDLibraryDataSource.h"

// Books downloading from the store. The source is ranked and handed to the
// library at launch; it holds no books until its part of the library is built.
class RDLibraryDataSourceBLDownload : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourceBLDownload> create();

private:
    RDLibraryDataSourceBLDownload() : RDLibraryDataSource("com.kestrane.folira.download") { }
};
