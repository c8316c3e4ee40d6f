#include "PaginationCache.h"

#include "DocumentPaginationEntity.h"
#include "ObjectraPaginationCache.h"
#include "OsCodedForm.h"
#include "OsDeviceFolder.h"
#include "OsPassthroughSubject.h"
#include "OsPublisher.h"
#include "OsUserDefaults.h"
#include "PaginationLogger.h"

#include <filesystem>
#include <mutex>
#include <sstream>

std::string_view descriptionOf(PaginationCacheError error)
{
    switch (error) {
    case PaginationCacheError::persistenceFailed: return "persistenceFailed";
    case PaginationCacheError::noCachedData: return "noCachedData";
    case PaginationCacheError::encodingFailed: return "encodingFailed";
    }
    return "unknown";
}

// Touched only on the save queue. Shared with the subscribers so that
// results still travelling to the queue when the provider goes are written.
struct PaginationCacheProvider::SaveState {
    std::shared_ptr<PaginationCacheBacking> store;
    std::map<std::string, std::map<int64_t, PaginationCacheSnapshot>> pendingSaveData;
};

namespace {

std::string paginationCacheOrdinalList(std::vector<std::shared_ptr<DocumentPaginationEntity>> const& documents)
{
    std::ostringstream text;
    text << "[";
    for (size_t i = 0; i < documents.size(); ++i)
        text << (i ? ", " : "") << documents[i]->ordinal();
    text << "]";
    return text.str();
}

std::optional<PaginationCacheSnapshot> paginationCacheSnapshotOf(std::shared_ptr<DocumentPaginationEntity> const& document)
{
    auto encoded = OsEncodeToValue(document);
    if (!encoded) {
        PaginationLogger().error("#paginationCache: Failed to encode document {} - {}", document->ordinal(),
            OsPublic(encoded.error().description()));
        return std::nullopt;
    }
    return PaginationCacheSnapshot { document->ordinal(), std::move(*encoded) };
}

} // namespace

std::shared_ptr<PaginationCacheProvider> PaginationCacheProvider::create(StorageType storageType,
    std::shared_ptr<OsUserDefaults> const& defaults, std::optional<std::string> cacheFolder)
{
    auto provider = std::shared_ptr<PaginationCacheProvider>(new PaginationCacheProvider());
    provider->m_saveQueue = OsDispatchQueue::createSerial("PaginationCacheProvider.saveQueue");
    provider->m_saveState = std::make_shared<SaveState>();
    provider->m_valuePublisher = OsPassthroughSubject<std::pair<std::string, PaginationCacheSnapshot>>::create();
    provider->m_storageType = storageType;
    provider->m_ignoreCache = defaults && defaults->boolForKey("kYQTIgnoreCache");

    std::string folder = cacheFolder.value_or(ObjectraPaginationCacheProvider::defaultCachePath());
    auto store = ObjectraPaginationCacheProvider::create(cacheVersionValue, folder, std::nullopt, storageType == StorageType::inMemory);
    if (store)
        provider->m_backingStore = *store;
    else
        PaginationLogger().error("Failed to create backing store - {}", OsPublic(store.error().description()));
    provider->m_saveState->store = provider->m_backingStore;

    // Appending: each result reaches the save queue in the order it was
    // recorded; a key with more than 50 pending documents is written at once.
    auto state = provider->m_saveState;
    provider->m_appendSubscription = provider->m_valuePublisher->eraseToAnyPublisher()
                                         .receiveOn(OsPublisherScheduler(provider->m_saveQueue))
                                         .sink([state](std::pair<std::string, PaginationCacheSnapshot> const& pair) {
                                             auto& pending = state->pendingSaveData[pair.first];
                                             pending[pair.second.ordinal] = pair.second;
                                             if (pending.size() > immediateSaveThreshold)
                                                 save(*state, pair.first);
                                         });
    // Saving: one quiet second after the last result, every pending key.
    provider->m_saveSubscription = provider->m_valuePublisher->eraseToAnyPublisher()
                                       .debounce(OsSeconds(1), OsPublisherScheduler(provider->m_saveQueue))
                                       .sink([state](std::pair<std::string, PaginationCacheSnapshot> const&) {
                                           std::vector<std::string> keys;
                                           for (auto const& [key, documents] : state->pendingSaveData)
                                               if (!documents.empty())
                                                   keys.push_back(key);
                                           for (auto const& key : keys)
                                               save(*state, key);
                                       });
    return provider;
}

PaginationCacheProvider::~PaginationCacheProvider()
{
    // A book closed within the quiet second must not lose its last results.
    flushPendingSaves();
    if (m_appendSubscription)
        m_appendSubscription->cancel();
    if (m_saveSubscription)
        m_saveSubscription->cancel();
}

void PaginationCacheProvider::flushPendingSaves()
{
    if (!m_saveQueue)
        return;
    auto state = m_saveState;
    m_saveQueue->sync([state] {
        std::vector<std::string> keys;
        for (auto const& [key, documents] : state->pendingSaveData)
            keys.push_back(key);
        for (auto const& key : keys)
            if (!state->pendingSaveData[key].empty())
                save(*state, key);
    });
    if (m_backingStore)
        m_backingStore->waitForPendingWrites();
}

void PaginationCacheProvider::save(SaveState& state, std::string const& key)
{
    auto found = state.pendingSaveData.find(key);
    if (found == state.pendingSaveData.end() || found->second.empty()) {
        PaginationLogger().error("No data to save for key: {}", OsPrivate(key));
        return;
    }
    PaginationLogger().debug("Saving {} documents for key: {}", found->second.size(), OsPrivate(key));
    std::vector<PaginationCacheSnapshot> snapshots;
    for (auto& [ordinal, snapshot] : found->second)
        snapshots.push_back(std::move(snapshot));
    state.pendingSaveData.erase(found);
    if (state.store)
        state.store->recordSnapshots(std::move(snapshots), key, nullptr);
}

void PaginationCacheProvider::paginationData(std::string const& key, PaginationCacheLookupCompletion completion)
{
    if (m_ignoreCache) {
        completion(PaginationCacheError::noCachedData);
        return;
    }
    if (m_recentData && m_recentData->key == key) {
        PaginationLogger().debug("#paginationCache: found recentData for key:{}", OsPrivate(key));
        completion(m_recentData->data);
        return;
    }
    PaginationLogger().debug("#paginationCache: requesting cached data for key:{}", OsPrivate(key));
    if (!m_backingStore) {
        PaginationLogger().debug("#paginationCache: no data for:{}", OsPrivate(key));
        m_recentData = CacheResult { key, {} };
        completion(PaginationCacheError::noCachedData);
        return;
    }
    m_backingStore->paginationData(key, [this, key, completion](PaginationCacheLookupResult result) {
        if (auto const* data = std::get_if<PaginationCacheData>(&result)) {
            PaginationLogger().debug("#paginationCache: received data for:{}", OsPrivate(key));
            m_recentData = CacheResult { key, *data };
        } else {
            PaginationLogger().debug("#paginationCache: no data for:{}", OsPrivate(key));
            m_recentData = CacheResult { key, {} };
        }
        completion(std::move(result));
    });
}

void PaginationCacheProvider::recordResult(std::shared_ptr<DocumentPaginationEntity> const& document, std::string const& key)
{
    if (!document)
        return;
    if (document->paginationFailed()) {
        PaginationLogger().debug("#paginationCache: Document {} marked as failed. Will not save.", document->ordinal());
        return;
    }
    PaginationLogger().debug("#paginationCache: Recording results for ordinal {} key {}", document->ordinal(), OsPrivate(key));
    if (m_recentData && m_recentData->key == key) {
        PaginationLogger().debug("#paginationCache: Updating recentData for ordinal {} key {}", document->ordinal(), OsPrivate(key));
        m_recentData->data[document->ordinal()] = document;
    }
    auto snapshot = paginationCacheSnapshotOf(document);
    if (!snapshot)
        return;
    m_valuePublisher->send({ key, std::move(*snapshot) });
}

void PaginationCacheProvider::recordResults(std::vector<std::shared_ptr<DocumentPaginationEntity>> const& documents,
    std::string const& key, PaginationCacheWriteCompletion completion)
{
    PaginationLogger().debug("#paginationCache: Recording results for ordinals {} key {}", OsPublic(paginationCacheOrdinalList(documents)),
        OsPrivate(key));
    std::vector<PaginationCacheSnapshot> snapshots;
    for (auto const& document : documents) {
        if (!document || document->paginationFailed())
            continue;
        if (auto snapshot = paginationCacheSnapshotOf(document))
            snapshots.push_back(std::move(*snapshot));
    }
    if (snapshots.empty()) {
        PaginationLogger().error("#paginationCache: All paginated documents set to save ({} documents) failed to paginate. They will not be saved.",
            documents.size());
        // The caller still hears that nothing was written.
        if (completion)
            OsDispatchQueue::main()->async([completion] { completion(PaginationCacheError::persistenceFailed); });
        return;
    }
    m_recentData.reset();
    if (!m_backingStore) {
        if (completion)
            OsDispatchQueue::main()->async([completion] { completion(PaginationCacheError::persistenceFailed); });
        return;
    }
    m_backingStore->recordSnapshots(std::move(snapshots), key, std::move(completion));
}

void PaginationCacheProvider::dropStaleDataForAssetID(std::string const& assetID)
{
    m_recentData.reset();
    PaginationLogger().notice("Dropping #staleCache data for assetID:{}", OsPrivate(assetID));
    // Results of the book still waiting for their batch would write the
    // dropped data back: they go too.
    std::string prefix = ObjectraPaginationCacheProvider::keyPrefixForAssetID(assetID);
    auto state = m_saveState;
    m_saveQueue->sync([state, prefix] {
        std::erase_if(state->pendingSaveData, [&](auto const& entry) { return entry.first.starts_with(prefix); });
    });
    if (m_backingStore)
        m_backingStore->dropStaleDataForAssetID(assetID);
}

void PaginationCacheProvider::dropStaleDataForKey(std::string const& key)
{
    if (m_recentData && m_recentData->key == key)
        m_recentData.reset();
    PaginationLogger().notice("Dropping #staleCache data for key:{}", OsPrivate(key));
    auto state = m_saveState;
    m_saveQueue->sync([state, key] { state->pendingSaveData.erase(key); });
    if (m_backingStore)
        m_backingStore->dropStaleDataForKey(key);
}

std::string PaginationCacheProvider::debugDescription() const
{
    return std::string("<PaginationCacheProvider>\n    StoreType: ") + (m_storageType == StorageType::inMemory ? "inMemory" : "objectra");
}
