#include "RDLibraryDataSourcePlistProofing.h"

std::shared_ptr<RDLibraryDataSourcePlistProofing> RDLibraryDataSourcePlistProofing::create(Provider const& provider, CoverHelper const& coverHelper,
    MetadataCache const& metadataCache)
{
    auto source = std::shared_ptr<RDLibraryDataSourcePlistProofing>(new RDLibraryDataSourcePlistProofing(provider, coverHelper, metadataCache));
    source->didCreate();
    return source;
}
