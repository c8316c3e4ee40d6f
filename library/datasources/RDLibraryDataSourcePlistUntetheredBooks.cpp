#include "RDLibraryDataSourcePlistUntetheredBooks.h"

std::shared_ptr<RDLibraryDataSourcePlistUntetheredBooks> RDLibraryDataSourcePlistUntetheredBooks::untetheredBooksPlistDataSource(
    std::shared_ptr<RDAssetMetadataCache> const& cache)
{
    return std::shared_ptr<RDLibraryDataSourcePlistUntetheredBooks>(new RDLibraryDataSourcePlistUntetheredBooks(cache));
}
