#pragma once

#include "RDLibraryDataSource.h"

// Series containers. The source is ranked and handed to the
// library at launch; it holds no books until its part of the library is built.
class RDLibraryDataSourceSeries : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourceSeries> create();

private:
    RDLibraryDataSourceSeries() : RDLibraryDataSource("com.kestrane.folira.series") { }
};
