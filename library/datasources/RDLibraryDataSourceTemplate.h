#pragma once

#include "RDAssetMetadataProvider.h"
#include "RDLibraryDataSource.h"

#include <memory>

// A synthetic source of 1000 placeholder books, for trying the library with
// a large shelf. Nothing creates it by default; whoever wants it hands it to
// the library model. Every answer comes at once, on the caller's thread.
class RDLibraryDataSourceTemplate : public RDLibraryDataSource, public RDAssetMetadataProvider {
public:
    static constexpr int64_t assetCount = 1000;

    static std::shared_ptr<RDLibraryDataSourceTemplate> create();

    std::string className() const override { return "RDLibraryDataSourceTemplate"; }
    bool isEnabled() const override { return true; }
    int64_t coverSourceRank() const override { return 0; }
    bool isFetchingSource() const override { return true; }

    bool fetchAssetIDsWithCompletion(RDAssetIDsCompletion completion) override;
    bool fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, RDAssetsCompletion completion) override;
    void bookCoverForLibraryAssetProperties(OsDictionary const& properties, OsSize size, RDCoverCompletion completion) override;
    void deleteAssets(std::vector<RDLibraryAsset> const& assets, bool exhaustive, RDBoolCompletion completion) override;
    void assetForLibraryAsset(RDLibraryAsset const& asset, RDAssetCompletion completion) override;

    OsDictionary coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(std::string const& assetID) override;
    std::optional<OsDictionary> plistEntryAsDictionaryFromAssetID(std::string const& assetID, std::string const& path,
        bool needsCoordination) override;

private:
    RDLibraryDataSourceTemplate();
};
