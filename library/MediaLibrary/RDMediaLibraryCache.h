#pragma once

#include "OsDispatch.h"
#include "OsObject.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The media library's audiobook collection as the progress texts read it:
// times in seconds, cloud and local variants.
struct RDMediaLibraryCollection {
    double cloudTimeRemaining { 0 };
    double cloudDuration { 0 };
    double localTimeRemaining { 0 };
    double localDuration { 0 };
};

struct RDMediaLibraryAsset {
    std::string assetID;
    bool isCloudAsset { false };
    bool hasBeenPlayed { false };
    std::optional<RDMediaLibraryCollection> collection;
    // The store identifier and album title the media library files it under.
    std::string storeID;
    std::string albumTitle;
};

// The cache of the device's media-library audiobooks. This system has no
// media library of its own: the cache holds what was registered with it (an
// audiobook source may register its items) and answers look-ups on its own
// queue.
class RDMediaLibraryCache : public OsObject {
public:
    static std::shared_ptr<RDMediaLibraryCache> sharedInstance();
    static std::shared_ptr<RDMediaLibraryCache> create();

    // type 0 local, 1 cloud. The completion runs on the cache's queue.
    void fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, int64_t type, std::function<void(std::vector<RDMediaLibraryAsset>)> completion);
    void registerAsset(RDMediaLibraryAsset asset);
    // The media query of an audiobook: by store identifier when one is given,
    // else by album title, among the cloud or local items. Answers at once.
    std::optional<RDMediaLibraryAsset> queryWithStoreID(std::optional<int64_t> storeID, std::string const& albumTitle, bool isCloudItem);
    void removeAllAssets();

    std::string className() const override { return "RDMediaLibraryCache"; }

private:
    RDMediaLibraryCache() = default;
    OsDispatchQueueRef m_queue;
    std::mutex m_lock;
    std::map<std::string, RDMediaLibraryAsset> m_assets;
};
