#include "RDLibraryDataSourceUbiquityVos.h"

std::shared_ptr<RDLibraryDataSourceUbiquityVos> RDLibraryDataSourceUbiquityVos::create()
{
    return std::shared_ptr<RDLibraryDataSourceUbiquityVos>(new RDLibraryDataSourceUbiquityVos);
}
