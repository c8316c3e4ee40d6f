#pragma once

#include "RDLibraryDataSourcePlist.h"

// The older samples' list (kind 5). It is emptied into the stashed samples at
// every fetch and lists nothing itself.
class RDLibraryDataSourcePlistSampleBooks : public RDLibraryDataSourcePlist {
public:
    static std::shared_ptr<RDLibraryDataSourcePlistSampleBooks> create(Provider const&, CoverHelper const&, MetadataCache const&);

    bool fetchAssetIDsWithCompletion(RDAssetIDsCompletion completion) override;
    bool fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, RDAssetsCompletion completion) override;
    bool replacesSampleBooks() const { return false; }

    std::string className() const override { return "RDLibraryDataSourcePlistSampleBooks"; }

protected:
    bool wantsPlistEntry(OsDictionary const&) override;

private:
    RDLibraryDataSourcePlistSampleBooks(Provider const& provider, CoverHelper const& coverHelper, MetadataCache const& metadataCache)
        : RDLibraryDataSourcePlist(5, sampleIdentifier, provider, coverHelper, metadataCache)
    {
    }
    void moveToStash(std::vector<RDAssetRef> const& assets, RDAssetIDsCompletion const& completion);
};
