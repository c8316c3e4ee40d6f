#include "RDLibraryDataSourceTunoraUVos.h"

std::shared_ptr<RDLibraryDataSourceTunoraUVos> RDLibraryDataSourceTunoraUVos::create()
{
    return std::shared_ptr<RDLibraryDataSourceTunoraUVos>(new RDLibraryDataSourceTunoraUVos);
}
