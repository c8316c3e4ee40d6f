#include "RDLibraryDataSourcePlistImporting.h"

std::shared_ptr<RDLibraryDataSourcePlistImporting> RDLibraryDataSourcePlistImporting::create()
{
    return std::shared_ptr<RDLibraryDataSourcePlistImporting>(new RDLibraryDataSourcePlistImporting);
}
