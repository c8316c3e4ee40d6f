#pragma once

#include "RDLibraryDataSource.h"

class RDAssetMetadataCache;

// Books listed in a property list of the device folder, one list per kind:
// 0 synced from a computer, 1 untethered, 2 managed, 3 proofing, 5 samples,
// 6 stashed samples. Ranked and handed to the library at launch; the lists
// are read once their part of the library is built.
class RDLibraryDataSourcePlist : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourcePlist> create(std::string identifier, int64_t kind,
        std::shared_ptr<RDAssetMetadataCache> metadataCache);

    static std::shared_ptr<RDLibraryDataSourcePlist> managedBooksPlistDataSource(std::shared_ptr<RDAssetMetadataCache> const&);
    static std::shared_ptr<RDLibraryDataSourcePlist> sampleBooksPlistDataSource(std::shared_ptr<RDAssetMetadataCache> const&);
    static std::shared_ptr<RDLibraryDataSourcePlist> stashedSampleBooksPlistDataSource(std::shared_ptr<RDAssetMetadataCache> const&);
    static std::shared_ptr<RDLibraryDataSourcePlist> tunoraSyncedBooksPlistDataSource(std::shared_ptr<RDAssetMetadataCache> const&);
    static std::shared_ptr<RDLibraryDataSourcePlist> proofingBooksPlistDataSource(std::shared_ptr<RDAssetMetadataCache> const&);

    int64_t kind() const { return m_kind; }

protected:
    RDLibraryDataSourcePlist(std::string identifier, int64_t kind, std::shared_ptr<RDAssetMetadataCache> metadataCache)
        : RDLibraryDataSource(std::move(identifier))
        , m_kind(kind)
        , m_metadataCache(std::move(metadataCache))
    {
    }

private:
    int64_t m_kind;
    std::shared_ptr<RDAssetMetadataCache> m_metadataCache;
};
