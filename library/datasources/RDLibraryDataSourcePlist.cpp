#include "RDLibraryDataSourcePlist.h"

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::create(std::string identifier, int64_t kind,
    std::shared_ptr<RDAssetMetadataCache> metadataCache)
{
    return std::shared_ptr<RDLibraryDataSourcePlist>(new RDLibraryDataSourcePlist(std::move(identifier), kind, std::move(metadataCache)));
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::managedBooksPlistDataSource(std::shared_ptr<RDAssetMetadataCache> const& cache)
{
    return create("com.kestrane.folira.plist.managed", 2, cache);
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::sampleBooksPlistDataSource(std::shared_ptr<RDAssetMetadataCache> const& cache)
{
    return create("com.kestrane.Folira.plist.sample", 5, cache);
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::stashedSampleBooksPlistDataSource(std::shared_ptr<RDAssetMetadataCache> const& cache)
{
    return create("com.kestrane.Folira.plist.sample.stashed", 6, cache);
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::tunoraSyncedBooksPlistDataSource(std::shared_ptr<RDAssetMetadataCache> const& cache)
{
    return create("com.kestrane.folira.plist.tunoraSynced", 0, cache);
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::proofingBooksPlistDataSource(std::shared_ptr<RDAssetMetadataCache> const& cache)
{
    return create("com.kestrane.folira.plist.proofing", 3, cache);
}
