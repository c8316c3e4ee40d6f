#include "RDLibraryDataSourceQuillanPurchases.h"

std::shared_ptr<RDLibraryDataSourceQuillanPurchases> RDLibraryDataSourceQuillanPurchases::create()
{
    return std::shared_ptr<RDLibraryDataSourceQuillanPurchases>(new RDLibraryDataSourceQuillanPurchases);
}
