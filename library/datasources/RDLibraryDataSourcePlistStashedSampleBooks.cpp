#include "RDLibraryDataSourcePlistStashedSampleBooks.h"

#include "QXJLibraryPlist.h"
#include "RDLibrary.h"

#include "OsDeviceFolder.h"

std::shared_ptr<RDLibraryDataSourcePlistStashedSampleBooks> RDLibraryDataSourcePlistStashedSampleBooks::create(Provider const& provider,
    CoverHelper const& coverHelper, MetadataCache const& metadataCache)
{
    auto source = std::shared_ptr<RDLibraryDataSourcePlistStashedSampleBooks>(
        new RDLibraryDataSourcePlistStashedSampleBooks(provider, coverHelper, metadataCache));
    source->didCreate();
    return source;
}

void RDLibraryDataSourcePlistStashedSampleBooks::didCreate()
{
    // A failure shows again, with its error, when a sample is linked here.
    if (auto made = OsDeviceFolder::ensureFolder(directory()); !made)
        return;
}

void RDLibraryDataSourcePlistStashedSampleBooks::setLibrary(std::weak_ptr<RDLibrary> library)
{
    auto center = OsNotificationCenter::defaultCenter();
    if (m_ownershipObserver) {
        center->removeObserver(m_ownershipObserver);
        m_ownershipObserver = nullptr;
    }
    auto owner = library.lock();
    RDLibraryDataSource::setLibrary(library);
    if (!owner)
        return;
    // The library is matched here rather than by the center, which would
    // keep it alive.
    m_ownershipObserver = center->addObserverForName(RDLibraryOwnershipDidChangeNotification, nullptr, nullptr,
        [weak = weakAs<RDLibraryDataSourcePlistStashedSampleBooks>(), observed = std::weak_ptr<RDLibrary>(owner)](OsNotification const& notification) {
            auto library = observed.lock();
            if (!library || notification.object != library)
                return;
            if (auto self = weak.lock())
                self->handleOwnershipChange(notification);
        });
}

std::set<std::string> RDLibraryDataSourcePlistStashedSampleBooks::pendingDeleteAssetIDs() const
{
    std::lock_guard lock(m_pendingLock);
    return m_pendingDeleteAssetIDs;
}

void RDLibraryDataSourcePlistStashedSampleBooks::handleOwnershipChange(OsNotification const& notification)
{
    std::vector<std::string> toDelete;
    {
        std::lock_guard lock(m_pendingLock);
        for (auto const& value : notification.userInfo[RDLibraryOwnershipAssetsKey].arrayValue()) {
            auto const& change = value.dictionaryValue();
            auto oldSource = change[RDLibraryOwnershipOldDatasourceKey].stringValue();
            auto newSource = change[RDLibraryOwnershipNewDatasourceKey].stringValue();
            auto assetID = change[RDLibraryOwnershipAssetIDKey].stringValue();
            if (assetID.empty())
                continue;
            bool const fromHere = oldSource == identifier();
            bool const toHere = newSource == identifier();
            bool const toUntethered = newSource == untetheredIdentifier;
            bool const pending = m_pendingDeleteAssetIDs.contains(assetID);
            if (toUntethered && (fromHere || pending)) {
                toDelete.push_back(assetID);
                m_pendingDeleteAssetIDs.erase(assetID);
            } else if (toHere) {
                m_pendingDeleteAssetIDs.erase(assetID);
            } else if (fromHere && !toUntethered) {
                m_pendingDeleteAssetIDs.insert(assetID);
            }
        }
    }
    if (!toDelete.empty())
        deleteAssetIDs(toDelete, nullptr);
}

std::optional<OsDictionary> RDLibraryDataSourcePlistStashedSampleBooks::newEntryFromSummary(OsDictionary const& summary) const
{
    auto entry = RDLibraryDataSourcePlist::newEntryFromSummary(summary);
    if (entry)
        entry->set(QXJLibraryPlist::keyNameForIsSample(), true);
    return entry;
}

void RDLibraryDataSourcePlistStashedSampleBooks::ephemeralAssetsRedundant(std::vector<RDLibraryAsset> const& assets)
{
    deleteAssets(assets, true, nullptr);
}
