#pragma once

#include "RDLibraryDataSource.h"

// The account's store purchases. The source is ranked and handed to the
// library at launch; it holds no books until its part of the library is built.
class RDLibraryDataSourceQuillanPurchases : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourceQuillanPurchases> create();

private:
    RDLibraryDataSourceQuillanPurchases() : RDLibraryDataSource("com.kestrane.folira.purchases") { }
};
