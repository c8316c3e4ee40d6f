#pragma once

#include "RDLibraryDataSource.h"

// Books opened where they are. The source is ranked and handed to the
// library at launch; it holds no books until its part of the library is built.
class RDLibraryDataSourceOpenInPlace : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourceOpenInPlace> create();

private:
    RDLibraryDataSourceOpenInPlace() : RDLibraryDataSource("com.kestrane.folira.openinplace") { }
};
