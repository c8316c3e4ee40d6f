#pragma once

#include "RDLibraryDataSource.h"

// Books being imported into the library. The source is ranked and handed to the
// library at launch; it holds no books until its part of the library is built.
class RDLibraryDataSourcePlistImporting : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourcePlistImporting> create();

private:
    RDLibraryDataSourcePlistImporting() : RDLibraryDataSource("com.kestrane.folira.plist.importing") { }
};
