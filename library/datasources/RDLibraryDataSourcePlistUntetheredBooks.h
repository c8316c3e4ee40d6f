#pragma once

#include "RDLibraryDataSourcePlist.h"

// The untethered list (kind 1): books added to this device, kept in the
// purchases folder. Such books can move to and from the cloud documents
// container.
class RDLibraryDataSourcePlistUntetheredBooks : public RDLibraryDataSourcePlist {
public:
    static std::shared_ptr<RDLibraryDataSourcePlistUntetheredBooks> untetheredBooksPlistDataSource(Provider const&, CoverHelper const&,
        MetadataCache const&);

    // Cloud eligibility: a local book of this source without a store
    // identifier (or a supplemental PDF), without a permanent link, not being
    // restored.
    bool isEligibleLocalBookToBeMadeUbiquitous(RDAssetRef const&) const;
    void fetchAllLocalBooksEligibleToBeMadeUbiquitousWithCompletion(RDAssetsCompletion completion);
    void didMakeLocalBooksUbiquitous(std::vector<RDAssetRef> const&) { }
    void fetchLocalAssetWithID(std::string const& assetID, RDAssetCompletion completion);
    // Moves books out of the cloud container into the purchases folder and
    // lists them; the completion runs on the main queue.
    void makeBooksLocal(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion);

    std::string className() const override { return "RDLibraryDataSourcePlistUntetheredBooks"; }

protected:
    bool wantsPlistEntry(OsDictionary const&) override;
    void q_updateUniqueIDIfNeededInMutableEntry(OsDictionary& entry, OsDictionary const& originalEntry) override;

private:
    RDLibraryDataSourcePlistUntetheredBooks(Provider const&, CoverHelper const&, MetadataCache const&);
    OsDispatchQueueRef m_moveUbiquitousBooksToLocalSerialQueue;
};
