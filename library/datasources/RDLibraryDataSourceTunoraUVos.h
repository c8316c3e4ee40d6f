#pragma once

#include "RDLibraryDataSource.h"

// Course materials in the cloud. The source is ranked and handed to the
// library at launch; it holds no books until its part of the library is built.
class RDLibraryDataSourceTunoraUVos : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourceTunoraUVos> create();

private:
    RDLibraryDataSourceTunoraUVos() : RDLibraryDataSource("com.kestrane.folira.tunorau") { }
};
