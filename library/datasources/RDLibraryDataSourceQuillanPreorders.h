#pragma once

#include "RDLibraryDataSource.h"

// The account's pre-orders. The source is ranked and handed to the
// library at launch; it holds no books until its part of the library is built.
class RDLibraryDataSourceQuillanPreorders : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourceQuillanPreorders> create();

private:
    RDLibraryDataSourceQuillanPreorders() : RDLibraryDataSource("com.kestrane.folira.preorders") { }
};
