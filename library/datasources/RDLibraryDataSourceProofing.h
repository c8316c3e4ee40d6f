#pragma once

#include "RDLibraryDataSource.h"

// Books being proofed from the desktop authoring host. The source is ranked and handed to the
// library at launch; it holds no books until its part of the library is built.
class RDLibraryDataSourceProofing : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourceProofing> create();

private:
    RDLibraryDataSourceProofing() : RDLibraryDataSource("com.kestrane.folira.proofing") { }
};
