#include "RDMediaLibraryCache.h"

std::shared_ptr<RDMediaLibraryCache> RDMediaLibraryCache::sharedInstance()
{
    static auto shared = create();
    return shared;
}

std::shared_ptr<RDMediaLibraryCache> RDMediaLibraryCache::create()
{
    auto cache = std::shared_ptr<RDMediaLibraryCache>(new RDMediaLibraryCache);
    cache->m_queue = OsDispatchQueue::createSerial("RDMediaLibraryCache", OsQoSClass::Utility);
    return cache;
}

void RDMediaLibraryCache::fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, int64_t type,
    std::function<void(std::vector<RDMediaLibraryAsset>)> completion)
{
    m_queue->async([self = std::static_pointer_cast<RDMediaLibraryCache>(shared_from_this()), assetIDs, type, completion = std::move(completion)] {
        std::vector<RDMediaLibraryAsset> found;
        {
            std::lock_guard lock(self->m_lock);
            for (auto const& assetID : assetIDs) {
                auto entry = self->m_assets.find(assetID);
                if (entry != self->m_assets.end() && entry->second.isCloudAsset == (type == 1))
                    found.push_back(entry->second);
            }
        }
        if (completion)
            completion(std::move(found));
    });
}

void RDMediaLibraryCache::registerAsset(RDMediaLibraryAsset asset)
{
    std::lock_guard lock(m_lock);
    m_assets[asset.assetID] = std::move(asset);
}

void RDMediaLibraryCache::removeAllAssets()
{
    std::lock_guard lock(m_lock);
    m_assets.clear();
}

std::optional<RDMediaLibraryAsset> RDMediaLibraryCache::queryWithStoreID(std::optional<int64_t> storeID, std::string const& albumTitle, bool isCloudItem)
{
    std::lock_guard lock(m_lock);
    for (auto const& [identifier, asset] : m_assets) {
        if (asset.isCloudAsset != isCloudItem)
            continue;
        if (storeID ? asset.storeID == std::to_string(*storeID) : (!albumTitle.empty() && asset.albumTitle == albumTitle))
            return asset;
    }
    return std::nullopt;
}
