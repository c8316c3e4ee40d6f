#include "RDLibraryDataSourceSeries.h"

std::shared_ptr<RDLibraryDataSourceSeries> RDLibraryDataSourceSeries::create()
{
    return std::shared_ptr<RDLibraryDataSourceSeries>(new RDLibraryDataSourceSeries);
}
