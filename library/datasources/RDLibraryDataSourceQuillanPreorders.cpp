#include "RDLibraryDataSourceQuillanPreorders.h"

std::shared_ptr<RDLibraryDataSourceQuillanPreorders> RDLibraryDataSourceQuillanPreorders::create()
{
    return std::shared_ptr<RDLibraryDataSourceQuillanPreorders>(new RDLibraryDataSourceQuillanPreorders);
}
