#include "RDLibraryItemStateProvider.h"

#include "HXReadingProgressFormatting.h"
#include "RDLibrary.h"

#include "OsLog.h"
#include "OsNotificationCenter.h"

#include <algorithm>

namespace RDLibraryItemStateProviderDetail {
OsLog const& log()
{
    static OsLog const handle("com.kestrane.Folira", "RDLibraryItemStateProvider");
    return handle;
}

constexpr std::pair<char const*, uint64_t> libraryNames[] = {
    { "notPurchased", 0 }, { "library", 1 }, { "purchasing", 2 }, { "preordered", 3 }, { "purchased", 4 }, { "sideloaded", 5 }
};
constexpr std::pair<char const*, uint64_t> downloadNames[] = { { "cloud", 0 }, { "downloading", 1 }, { "local", 2 } };

// Everything a state depends on, so that a change of any of it re-derives
// the item's state.
std::string fingerprint(RDLibraryAsset const& asset)
{
    std::string text = std::to_string(asset.readingProgress) + '|' + std::to_string(asset.state) + '|' + asset.storeID + '|'
        + std::to_string(asset.expectedDate ? asset.expectedDate->timeIntervalSince1970() : 0) + '|'
        + std::to_string(int(asset.isCloud) | int(asset.isDownloading) << 1 | int(asset.isPreorder) << 2 | int(asset.isStoreItem) << 3
            | int(asset.isSample) << 4 | int(asset.streamable) << 5 | int(asset.isDownloadingSupplementalContent) << 6)
        + '|' + asset.path;
    for (auto const& member : asset.collectionMemberIDs)
        text += '|' + member;
    return text;
}
}

uint64_t RDLibraryItemStateLibraryValueForName(std::string const& name)
{
    for (auto const& [text, value] : RDLibraryItemStateProviderDetail::libraryNames)
        if (name == text)
            return value;
    return 0;
}

uint64_t RDLibraryItemStateDownloadValueForName(std::string const& name)
{
    for (auto const& [text, value] : RDLibraryItemStateProviderDetail::downloadNames)
        if (name == text)
            return value;
    return 0;
}

std::shared_ptr<RDLibraryItemStateProvider> RDLibraryItemStateProvider::create(std::shared_ptr<RDLibrary> const& library,
    std::shared_ptr<OsNotificationCenter> center, std::shared_ptr<OsNotificationCenter> systemCenter)
{
    auto provider = std::shared_ptr<RDLibraryItemStateProvider>(new RDLibraryItemStateProvider);
    provider->m_library = library;
    provider->setUp(center ? std::move(center) : OsNotificationCenter::defaultCenter(), std::move(systemCenter));
    return provider;
}

void RDLibraryItemStateProvider::setUp(std::shared_ptr<OsNotificationCenter> center, std::shared_ptr<OsNotificationCenter> systemCenter)
{
    m_center = std::move(center);
    m_systemCenter = systemCenter ? std::move(systemCenter) : m_center;
    m_workerQueue = OsDispatchQueue::createSerial("RDLibraryItemStateProvider.worker", OsQoSClass::UserInitiated);
    m_stateCenter = MWUILibraryItemStateCenter::initWithProvider(std::static_pointer_cast<RDLibraryItemStateProvider>(shared_from_this()));

    std::weak_ptr<RDLibraryItemStateProvider> weak = std::static_pointer_cast<RDLibraryItemStateProvider>(shared_from_this());
    std::weak_ptr<RDLibrary> library = m_library;
    m_monitor = HXManagedObjectIDMonitor::create("RDLibraryItemStateProvider.monitor", RDLibraryAssetsDidChangeNotification,
        [library] {
            HXManagedObjectIDMonitor::Snapshot snapshot;
            if (auto strong = library.lock())
                for (auto list = strong->sharedAssets(); auto const& asset : *list)
                    if (!asset.isContainer())
                        snapshot[asset.assetID] = RDLibraryItemStateProviderDetail::fingerprint(asset);
            return snapshot;
        },
        weak, m_center);

    m_tokens.push_back(m_center->addObserverForName(kPLStoreNumberOfUpdatesAvailableChangedNotification, nullptr, nullptr, [weak](OsNotification const&) {
        if (auto self = weak.lock())
            self->storeUpdatesDidChange();
    }));
    m_tokens.push_back(m_center->addObserverForName(RDMediaLibraryDidChangeNotification, nullptr, nullptr, [weak](OsNotification const&) {
        auto self = weak.lock();
        if (!self)
            return;
        auto purchasing = self->storeIDsPurchasing();
        if (!purchasing.empty())
            self->updateItemStatesForAssetIDs({ purchasing.begin(), purchasing.end() });
    }));
    m_purchaseObserver = m_center->addObserverForName(DWDownloadQueuePurchaseFailedNotification, nullptr, OsDispatchQueue::main(),
        [weak](OsNotification const& notification) {
            if (auto self = weak.lock())
                self->purchaseFailed(notification, false);
        });
    m_downloadObserver = m_systemCenter->addObserverForName(DWDownloadQueueDownloadFailedNotification, nullptr, OsDispatchQueue::main(),
        [weak](OsNotification const& notification) {
            if (auto self = weak.lock())
                self->purchaseFailed(notification, true);
        });
}

RDLibraryItemStateProvider::~RDLibraryItemStateProvider()
{
    for (auto const& token : m_tokens)
        m_center->removeObserver(token);
    if (m_purchaseObserver)
        m_center->removeObserver(m_purchaseObserver);
    if (m_downloadObserver)
        m_systemCenter->removeObserver(m_downloadObserver);
}

void RDLibraryItemStateProvider::setMediaLibraryQuery(MediaLibraryQuery query)
{
    std::lock_guard lock(m_accessLock);
    m_mediaLibraryQuery = std::move(query);
}

void RDLibraryItemStateProvider::setStoreIDsWithAvailableUpdatesSource(std::function<std::set<std::string>()> source)
{
    std::lock_guard lock(m_accessLock);
    m_storeUpdatesSource = std::move(source);
}

void RDLibraryItemStateProvider::updateInterest(std::set<std::string> const& identifiers)
{
    std::lock_guard lock(m_accessLock);
    m_itemIdentifiers = identifiers;
}

std::vector<std::string> RDLibraryItemStateProvider::itemsOfInterest() const
{
    std::lock_guard lock(m_accessLock);
    return { m_itemIdentifiers.begin(), m_itemIdentifiers.end() };
}

std::set<std::string> RDLibraryItemStateProvider::storeIDsPurchasing() const
{
    std::lock_guard lock(m_accessLock);
    return m_storeIDsPurchasing;
}

MWUILibraryItemState RDLibraryItemStateProvider::itemStateWithIdentifier(std::string const& identifier)
{
    return libraryItemStateWithIdentifier(identifier);
}

RDLibraryItemState RDLibraryItemStateProvider::libraryItemStateWithIdentifier(std::string const& identifier)
{
    auto library = m_library.lock();
    std::optional<RDLibraryAsset> asset;
    if (library && !identifier.empty())
        asset = library->libraryAssetWithAssetID(identifier);
    return stateForIdentifier(identifier, asset);
}

uint64_t RDLibraryItemStateProvider::YTSeriesTypeForContentID(std::string const& identifier)
{
    return libraryItemStateWithIdentifier(identifier).seriesType;
}

bool RDLibraryItemStateProvider::mediaLibraryCheck(std::string const& identifier, RDLibraryItemState& state)
{
    MediaLibraryQuery query;
    {
        std::lock_guard lock(m_accessLock);
        query = m_mediaLibraryQuery;
    }
    if (!query || identifier.empty())
        return false;
    auto items = query(identifier);
    if (!items)
        return false;
    // Albums in the order they first appear; within one, the last match decides.
    std::vector<std::string> albums;
    for (auto const& item : *items)
        if (std::find(albums.begin(), albums.end(), item.albumIdentifier) == albums.end())
            albums.push_back(item.albumIdentifier);
    auto const& log = RDLibraryItemStateProviderDetail::log();
    for (auto const& album : albums) {
        bool streamPossible = false, foundNonCloud = false, notLocal = false, matched = false;
        for (auto const& item : *items) {
            if (item.albumIdentifier != album || item.storeID != identifier)
                continue;
            matched = true;
            bool family = item.storeFamilyAccountID != 0;
            if (item.isCloud) {
                streamPossible = !item.hlsPlaylistURL.empty() && m_streamingEnabled;
                log.info("Found a cloud audiobook media item with a valid playlist? {}, is family? {}.", int(streamPossible), int(family));
            } else {
                notLocal = !item.isLocal;
                foundNonCloud = true;
                log.info("Found a non-cloud audiobook media item that is local? {}, is family? {}.", int(item.isLocal), int(family));
            }
            state.isFamilyPurchase = family;
        }
        if (!matched)
            continue;
        state.isStreamable = streamPossible;
        state.download = foundNonCloud ? (notLocal ? MWUILibraryItemState::Downloading : MWUILibraryItemState::Local) : MWUILibraryItemState::Cloud;
        return true;
    }
    return false;
}

RDLibraryItemState RDLibraryItemStateProvider::stateForIdentifier(std::string const& identifier, std::optional<RDLibraryAsset> const& asset)
{
    auto const& log = RDLibraryItemStateProviderDetail::log();
    RDLibraryItemState state;
    state.itemIdentifier = identifier;
    {
        std::lock_guard lock(m_accessLock);
        state.library = m_storeIDsPurchasing.count(identifier) ? MWUILibraryItemState::Purchasing : MWUILibraryItemState::NotPurchased;
    }
    if (asset) {
        if (asset->isCloud)
            state.download = MWUILibraryItemState::Cloud;
        else if (asset->isLocal())
            state.download = MWUILibraryItemState::Local;
        else if (asset->isDownloading)
            state.download = MWUILibraryItemState::Downloading;

        if (asset->isPreorderBook())
            state.library = MWUILibraryItemState::Preordered;
        else if (asset->isStoreItem)
            state.library = MWUILibraryItemState::InLibrary;
        else if (asset->isStoreAsset && !asset->isSeriesItem && !asset->isSample)
            state.library = MWUILibraryItemState::Purchased;
        else if (!asset->isStoreAsset)
            state.library = MWUILibraryItemState::Sideloaded;

        if (asset->seriesType >= 0 && asset->seriesType <= 3)
            state.seriesType = uint64_t(asset->seriesType);
        state.isSample = asset->isSample;

        bool inFlight = false;
        {
            std::lock_guard lock(m_accessLock);
            inFlight = m_storeIDsPurchasing.count(identifier) > 0;
        }
        if (asset->streamable) {
            if (inFlight) {
                RDLibraryItemState checked = state;
                bool found = mediaLibraryCheck(identifier, checked);
                state = checked;
                if (!found) {
                    state.library = MWUILibraryItemState::Purchasing;
                    log.info("Set item ({}) to purchasing state as it had not landed in media library", identifier);
                } else if (state.download == MWUILibraryItemState::Local) {
                    std::lock_guard lock(m_accessLock);
                    m_storeIDsPurchasing.erase(identifier);
                    log.info("Removing item ({}) from purchasing store IDs as it is local in the media library", identifier);
                } else if (state.isFamilyPurchase) {
                    log.info("Item ({}) belongs to a family member, allow download progress and no streaming", identifier);
                } else if (state.isStreamable) {
                    std::lock_guard lock(m_accessLock);
                    m_storeIDsPurchasing.erase(identifier);
                    log.info("Removing item ({}) from purchasing store IDs as it is streamable in the media library", identifier);
                } else {
                    state.library = MWUILibraryItemState::Purchasing;
                    log.info("Set item ({}) to purchasing state as it is not yet playable and is not a family purchase", identifier);
                }
            } else {
                state.isStreamable = true;
            }
        } else if (state.library == MWUILibraryItemState::Preordered
            || (state.library == MWUILibraryItemState::Purchased && !asset->isAudiobook())) {
            std::lock_guard lock(m_accessLock);
            m_storeIDsPurchasing.erase(identifier);
        }
        if (asset->isDownloadingSupplementalContent)
            state.download = MWUILibraryItemState::Downloading;

        state.readingProgress = hx_formattedReadingProgress(asset->readingProgress);
        log.debug("readingProgress updated for assetID: {}, progress: {}", identifier, state.readingProgress);

        for (auto const& collectionID : asset->collectionMemberIDs)
            if (collectionID == kRDCollectionDefaultIDWantToRead) {
                state.wantToRead = true;
                break;
            }

        std::shared_ptr<RDMinifiedAssetStatus> status;
        {
            std::lock_guard lock(m_accessLock);
            if (m_audiobookStatusMap) {
                auto found = m_audiobookStatusMap->find(asset->assetID);
                if (found != m_audiobookStatusMap->end())
                    status = found->second;
            }
        }
        if (status)
            state.play = status->assetAudiobookStatusIsPlaying() ? MWUILibraryItemState::Playing : MWUILibraryItemState::Paused;

        std::lock_guard lock(m_accessLock);
        state.isUpdateAvailable = m_storeIDsWithAvailableUpdates.count(identifier) > 0;
    }
    std::lock_guard lock(m_accessLock);
    if (m_simulatedLibrary) {
        auto found = m_simulatedLibrary->find(identifier);
        if (found != m_simulatedLibrary->end())
            state.library = found->second;
    }
    if (m_simulatedDownload) {
        auto found = m_simulatedDownload->find(identifier);
        if (found != m_simulatedDownload->end())
            state.download = found->second;
    }
    return state;
}

void RDLibraryItemStateProvider::updateItemStatesForAssetIDs(std::vector<std::string> const& identifiers, std::function<void()> done)
{
    if (identifiers.empty()) {
        if (done)
            done();
        return;
    }
    m_workerQueue->async([weak = weak_from_this(), identifiers, done = std::move(done)] {
        auto self = std::static_pointer_cast<RDLibraryItemStateProvider>(weak.lock());
        if (self) {
            auto library = self->m_library.lock();
            for (auto const& identifier : identifiers) {
                std::optional<RDLibraryAsset> asset;
                if (library)
                    asset = library->libraryAssetWithAssetID(identifier);
                self->m_stateCenter->updateItemWithIdentifier(identifier, self->stateForIdentifier(identifier, asset));
            }
            std::string list;
            for (auto const& identifier : identifiers)
                list += (list.empty() ? "" : ", ") + identifier;
            RDLibraryItemStateProviderDetail::log().debug("_updateItemStatesForAssetIDs: {}", list);
        }
        if (done)
            done();
    });
}

void RDLibraryItemStateProvider::waitForPendingUpdates()
{
    m_monitor->queue()->sync([] { });
    m_workerQueue->sync([] { });
}

void RDLibraryItemStateProvider::overrideLibraryState(std::string const& identifier, uint64_t library)
{
    m_workerQueue->async([weak = weak_from_this(), identifier, library] {
        auto self = std::static_pointer_cast<RDLibraryItemStateProvider>(weak.lock());
        if (!self)
            return;
        auto model = self->m_library.lock();
        auto state = self->stateForIdentifier(identifier, model ? model->libraryAssetWithAssetID(identifier) : std::nullopt);
        state.library = library;
        self->m_stateCenter->updateItemWithIdentifier(identifier, state);
    });
}

void RDLibraryItemStateProvider::updateStateToPurchasingForIdentifier(std::string const& identifier)
{
    overrideLibraryState(identifier, MWUILibraryItemState::Purchasing);
}

void RDLibraryItemStateProvider::updateStateToPurchaseFailedForIdentifier(std::string const& identifier)
{
    overrideLibraryState(identifier, MWUILibraryItemState::NotPurchased);
}

void RDLibraryItemStateProvider::updateStateToDownloadFailedForIdentifier(std::string const& identifier)
{
    overrideLibraryState(identifier, MWUILibraryItemState::Purchased);
}

void RDLibraryItemStateProvider::downloadQueuePurchaseAttemptForRequest(std::string const& storeID)
{
    if (storeID.empty())
        return;
    updateStateToPurchasingForIdentifier(storeID);
    std::lock_guard lock(m_accessLock);
    m_storeIDsPurchasing.insert(storeID);
}

void RDLibraryItemStateProvider::purchaseFailed(OsNotification const& notification, bool download)
{
    std::string storeID;
    auto fromKey = [&](char const* key) -> bool {
        auto const* value = notification.userInfo.find(key);
        if (!value)
            return false;
        // Only numbers identify store items here; anything else is ignored.
        if (value->isInteger())
            storeID = std::to_string(value->integerValue());
        return true;
    };
    if (download) {
        if (!fromKey(DWDownloadQueuePropertyStorePlaylistIdentifier))
            fromKey(DWDownloadQueuePropertyStoreItemIdentifier);
    } else {
        fromKey(DWDownloadQueuePropertyStoreItemIdentifier);
    }
    if (storeID.empty())
        return;
    if (download)
        updateStateToDownloadFailedForIdentifier(storeID);
    else
        updateStateToPurchaseFailedForIdentifier(storeID);
    std::lock_guard lock(m_accessLock);
    m_storeIDsPurchasing.erase(storeID);
}

std::optional<std::string> RDLibraryItemStateProvider::resolveScriptIdentifier(OsValue const& identifier) const
{
    if (identifier.isString())
        return identifier.stringValue();
    if (identifier.isInteger())
        return std::to_string(identifier.integerValue());
    std::lock_guard lock(m_accessLock);
    if (m_itemIdentifiers.size() == 1)
        return *m_itemIdentifiers.begin();
    return std::nullopt;
}

void RDLibraryItemStateProvider::simulateLibrary(OsValue const& identifier, OsValue const& stateName)
{
    auto resolved = resolveScriptIdentifier(identifier);
    if (!resolved)
        return;
    uint64_t value = stateName.isString() ? RDLibraryItemStateLibraryValueForName(stateName.stringValue()) : 0;
    {
        std::lock_guard lock(m_accessLock);
        if (!m_simulatedLibrary)
            m_simulatedLibrary.emplace();
        (*m_simulatedLibrary)[*resolved] = value;
    }
    updateItemStatesForAssetIDs({ *resolved });
}

void RDLibraryItemStateProvider::simulateDownload(OsValue const& identifier, OsValue const& stateName)
{
    auto resolved = resolveScriptIdentifier(identifier);
    if (!resolved)
        return;
    uint64_t value = stateName.isString() ? RDLibraryItemStateDownloadValueForName(stateName.stringValue()) : 0;
    {
        std::lock_guard lock(m_accessLock);
        if (!m_simulatedDownload)
            m_simulatedDownload.emplace();
        (*m_simulatedDownload)[*resolved] = value;
    }
    updateItemStatesForAssetIDs({ *resolved });
}

void RDLibraryItemStateProvider::simulateClear(OsValue const& identifier)
{
    auto resolved = resolveScriptIdentifier(identifier);
    if (!resolved)
        return;
    {
        std::lock_guard lock(m_accessLock);
        for (auto* table : { &m_simulatedLibrary, &m_simulatedDownload })
            if (*table) {
                (*table)->erase(*resolved);
                if ((*table)->empty())
                    table->reset();
            }
    }
    updateItemStatesForAssetIDs({ *resolved });
}

void RDLibraryItemStateProvider::simulateClearAll()
{
    std::set<std::string> identifiers;
    {
        std::lock_guard lock(m_accessLock);
        for (auto* table : { &m_simulatedLibrary, &m_simulatedDownload }) {
            if (*table)
                for (auto const& [identifier, value] : **table)
                    identifiers.insert(identifier);
            table->reset();
        }
    }
    updateItemStatesForAssetIDs({ identifiers.begin(), identifiers.end() });
}

void RDLibraryItemStateProvider::minifiedPresentersDidChange(std::vector<std::pair<std::string, std::shared_ptr<RDMinifiedAssetStatus>>> const& presenters)
{
    std::map<std::string, std::shared_ptr<RDMinifiedAssetStatus>> map;
    for (auto const& [assetID, status] : presenters)
        if (!assetID.empty() && status)
            map[assetID] = status;
    std::set<std::string> identifiers;
    {
        std::lock_guard lock(m_accessLock);
        if (m_audiobookStatusMap)
            for (auto const& [assetID, status] : *m_audiobookStatusMap)
                identifiers.insert(assetID);
        for (auto const& [assetID, status] : map)
            identifiers.insert(assetID);
        m_audiobookStatusMap = std::move(map);
    }
    updateItemStatesForAssetIDs({ identifiers.begin(), identifiers.end() });
}

void RDLibraryItemStateProvider::audiobookStatusDidChange(std::shared_ptr<RDMinifiedAssetStatus> const& status)
{
    std::vector<std::string> identifiers;
    {
        std::lock_guard lock(m_accessLock);
        if (m_audiobookStatusMap)
            for (auto const& [assetID, mapped] : *m_audiobookStatusMap)
                if (mapped == status)
                    identifiers.push_back(assetID);
    }
    updateItemStatesForAssetIDs(identifiers);
}

void RDLibraryItemStateProvider::storeUpdatesDidChange()
{
    std::function<std::set<std::string>()> source;
    {
        std::lock_guard lock(m_accessLock);
        source = m_storeUpdatesSource;
    }
    auto current = source ? source() : std::set<std::string> {};
    std::vector<std::string> identifiers;
    {
        std::lock_guard lock(m_accessLock);
        std::set<std::string> changed = m_storeIDsWithAvailableUpdates;
        changed.insert(current.begin(), current.end());
        for (auto const& identifier : changed)
            if (m_itemIdentifiers.count(identifier))
                identifiers.push_back(identifier);
        m_storeIDsWithAvailableUpdates = std::move(current);
    }
    updateItemStatesForAssetIDs(identifiers);
}

void RDLibraryItemStateProvider::managedObjectBackgroundMonitorDidSaveNotify(HXManagedObjectIDMonitor&, HXManagedObjectIDChanges const& changes)
{
    std::vector<std::string> identifiers;
    {
        std::lock_guard lock(m_accessLock);
        for (auto const* group : { &changes.addedObjects, &changes.deletedObjects, &changes.updatedObjects })
            for (auto const& identifier : *group)
                if (m_itemIdentifiers.count(identifier))
                    identifiers.push_back(identifier);
    }
    RDLibraryItemStateProviderDetail::log().debug("managedObjectBackgroundMonitor didSaveNotify with changes.added: {}, changes.deleted {}, changes.updated: {}, updatedAssetdIDs: {}",
        changes.addedObjects.size(), changes.deletedObjects.size(), changes.updatedObjects.size(), identifiers.size());
    updateItemStatesForAssetIDs(identifiers);
}
