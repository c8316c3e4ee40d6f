#include "RDLibraryDataSourceTQRAsset.h"

std::shared_ptr<RDLibraryDataSourceTQRAsset> RDLibraryDataSourceTQRAsset::create()
{
    return std::shared_ptr<RDLibraryDataSourceTQRAsset>(new RDLibraryDataSourceTQRAsset);
}
