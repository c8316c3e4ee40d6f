#include "RDLibraryDataSourceBLDownload.h"

std::shared_ptr<RDLibraryDataSourceBLDownload> RDLibraryDataSourceBLDownload::create()
{
    return std::shared_ptr<RDLibraryDataSourceBLDownload>(new RDLibraryDataSourceBLDownload);
}
