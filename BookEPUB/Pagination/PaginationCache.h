#pragma once

#include "OsAnyCancellable.h"
#include "OsDispatch.h"
#include "OsValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class DocumentPaginationEntity;
class OsUserDefaults;
template<class T> class OsPassthroughSubject;

enum class PaginationCacheError { persistenceFailed, noCachedData, encodingFailed };
std::string_view descriptionOf(PaginationCacheError);

// The cached documents of one configuration key, by document ordinal.
using PaginationCacheData = std::map<int64_t, std::shared_ptr<DocumentPaginationEntity>>;
// A look-up answers the documents or why there are none.
using PaginationCacheLookupResult = std::variant<PaginationCacheData, PaginationCacheError>;
using PaginationCacheLookupCompletion = std::function<void(PaginationCacheLookupResult)>;
// A write answers nothing on success.
using PaginationCacheWriteCompletion = std::function<void(std::optional<PaginationCacheError>)>;

// The pagination cache as the pagination service sees it. Every call comes
// from the main thread.
class PaginationCacheProviding {
public:
    virtual ~PaginationCacheProviding() = default;
    virtual void paginationData(std::string const& key, PaginationCacheLookupCompletion) = 0;
    // Later, batched with the other results of the moment.
    virtual void recordResult(std::shared_ptr<DocumentPaginationEntity> const&, std::string const& key) = 0;
    // At once.
    virtual void recordResults(std::vector<std::shared_ptr<DocumentPaginationEntity>> const&, std::string const& key,
        PaginationCacheWriteCompletion) = 0;
    // Every record of the book: the keys that begin with the identifier and
    // the key separator (keys start with the book identifier).
    virtual void dropStaleDataForAssetID(std::string const& assetID) = 0;
    virtual void dropStaleDataForKey(std::string const& key) = 0;
};

// A document as it was when it was recorded: its ordinal and its coded
// form (taken on the recording thread, so later changes to the live entity
// cannot reach a write in progress).
struct PaginationCacheSnapshot {
    int64_t ordinal { 0 };
    OsValue encoded;
};

// The store behind the cache provider.
class PaginationCacheBacking : public PaginationCacheProviding {
public:
    virtual std::string const& cacheVersion() const = 0;
    // Merges the snapshots into the key's record (a later snapshot of an
    // ordinal wins) and writes it, off the calling thread; the completion
    // runs on the main queue.
    virtual void recordSnapshots(std::vector<PaginationCacheSnapshot>, std::string const& key, PaginationCacheWriteCompletion) = 0;
    // Waits until every write handed over so far has reached the store.
    virtual void waitForPendingWrites() = 0;
};

// The cache the pagination service owns: the documents of the key read last
// kept in memory, single results batched into one write per key (after a
// quiet second, or at once past 50 documents of a key), everything else
// handed to the persistent store.
class PaginationCacheProvider : public PaginationCacheProviding {
public:
    enum class StorageType { inMemory, objectra };

    struct CacheResult {
        std::string key;
        PaginationCacheData data;
    };

    static constexpr char const* cacheVersionValue = "2023.3.20";
    static constexpr size_t immediateSaveThreshold = 50;

    // defaults: "kYQTIgnoreCache" (read once) turns look-ups off. The store
    // lies in the caches folder of the device folder unless a folder is given.
    static std::shared_ptr<PaginationCacheProvider> create(StorageType, std::shared_ptr<OsUserDefaults> const& defaults,
        std::optional<std::string> cacheFolder = std::nullopt);
    // Writes what is still pending before it goes.
    ~PaginationCacheProvider() override;

    void paginationData(std::string const& key, PaginationCacheLookupCompletion) override;
    void recordResult(std::shared_ptr<DocumentPaginationEntity> const&, std::string const& key) override;
    void recordResults(std::vector<std::shared_ptr<DocumentPaginationEntity>> const&, std::string const& key,
        PaginationCacheWriteCompletion) override;
    void dropStaleDataForAssetID(std::string const& assetID) override;
    void dropStaleDataForKey(std::string const& key) override;

    StorageType storageType() const { return m_storageType; }
    bool ignoreCache() const { return m_ignoreCache; }
    std::optional<CacheResult> const& recentData() const { return m_recentData; }
    // Nothing when the store could not be made (then every look-up answers
    // noCachedData and writes are dropped).
    std::shared_ptr<PaginationCacheBacking> const& backingStore() const { return m_backingStore; }
    // Waits until the batched results handed over so far are written.
    void flushPendingSaves();
    std::string debugDescription() const;

private:
    struct SaveState;
    PaginationCacheProvider() = default;
    static void save(SaveState&, std::string const& key);

    StorageType m_storageType { StorageType::objectra };
    bool m_ignoreCache { false };
    std::shared_ptr<PaginationCacheBacking> m_backingStore;
    std::optional<CacheResult> m_recentData;
    OsDispatchQueueRef m_saveQueue;
    std::shared_ptr<SaveState> m_saveState;
    std::shared_ptr<OsPassthroughSubject<std::pair<std::string, PaginationCacheSnapshot>>> m_valuePublisher;
    std::optional<OsAnyCancellable> m_appendSubscription;
    std::optional<OsAnyCancellable> m_saveSubscription;
};
