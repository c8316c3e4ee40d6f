#include "RDLibraryDataSourceMediaLibraryCloud.h"

std::shared_ptr<RDLibraryDataSourceMediaLibraryCloud> RDLibraryDataSourceMediaLibraryCloud::create()
{
    return std::shared_ptr<RDLibraryDataSourceMediaLibraryCloud>(new RDLibraryDataSourceMediaLibraryCloud);
}
