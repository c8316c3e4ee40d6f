#include "RDLibraryDataSourceMediaLibraryLocal.h"

std::shared_ptr<RDLibraryDataSourceMediaLibraryLocal> RDLibraryDataSourceMediaLibraryLocal::create()
{
    return std::shared_ptr<RDLibraryDataSourceMediaLibraryLocal>(new RDLibraryDataSourceMediaLibraryLocal);
}
