#pragma once

#include "RDLibraryDataSourcePlist.h"

#include "OsNotificationCenter.h"

#include <set>

// The stashed samples (kind 6): samples kept in their own folder until the
// full book is on the device. A sample goes once the library reports that its
// book moved to the untethered list, directly or after leaving this list for
// another source.
class RDLibraryDataSourcePlistStashedSampleBooks : public RDLibraryDataSourcePlist {
public:
    static std::shared_ptr<RDLibraryDataSourcePlistStashedSampleBooks> create(Provider const&, CoverHelper const&, MetadataCache const&);

    void setLibrary(std::weak_ptr<RDLibrary> library) override;
    // Deletes the given samples.
    void ephemeralAssetsRedundant(std::vector<RDLibraryAsset> const& assets);
    // Applies one ownership notification of the library.
    void handleOwnershipChange(OsNotification const&);
    std::set<std::string> pendingDeleteAssetIDs() const;

    std::string className() const override { return "RDLibraryDataSourcePlistStashedSampleBooks"; }

protected:
    void didCreate() override;
    std::optional<OsDictionary> newEntryFromSummary(OsDictionary const& summary) const override;

private:
    RDLibraryDataSourcePlistStashedSampleBooks(Provider const& provider, CoverHelper const& coverHelper, MetadataCache const& metadataCache)
        : RDLibraryDataSourcePlist(6, stashedSampleIdentifier, provider, coverHelper, metadataCache)
    {
    }

    mutable std::mutex m_pendingLock;
    std::set<std::string> m_pendingDeleteAssetIDs;
    // Not removed on destruction: the observer holds this source weakly and
    // does nothing once it is gone, while removing it there could meet the
    // center delivering to it.
    OsNotificationObserverRef m_ownershipObserver;
};
