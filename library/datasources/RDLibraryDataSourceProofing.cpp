#include "RDLibraryDataSourceProofing.h"

std::shared_ptr<RDLibraryDataSourceProofing> RDLibraryDataSourceProofing::create()
{
    return std::shared_ptr<RDLibraryDataSourceProofing>(new RDLibraryDataSourceProofing);
}
