#include "RDLibraryDataSourceOpenInPlace.h"

std::shared_ptr<RDLibraryDataSourceOpenInPlace> RDLibraryDataSourceOpenInPlace::create()
{
    return std::shared_ptr<RDLibraryDataSourceOpenInPlace>(new RDLibraryDataSourceOpenInPlace);
}
