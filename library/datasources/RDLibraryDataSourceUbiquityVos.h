#pragma once

#include "RDLibraryDataSource.h"

// Books in the cloud-documents container. The source is ranked and handed to the
// library at launch; it holds no books until its part of the library is built.
class RDLibraryDataSourceUbiquityVos : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourceUbiquityVos> create();

private:
    RDLibraryDataSourceUbiquityVos() : RDLibraryDataSource("com.kestrane.folira.ubiquity") { }
};
