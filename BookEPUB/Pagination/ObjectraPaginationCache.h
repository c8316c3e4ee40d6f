#pragma once

#include "OsLog.h"
#include "OsResult.h"
#include "PaginationCache.h"

#include <memory>
#include <optional>
#include <string>

class OsManagedObjectContext;
class OsManagedObjectModel;
class OsPersistentContainer;

// The persistent pagination cache: one "Documents" record per configuration
// key in a SQLite store, holding every cached document of the key as one
// binary property list ("<ordinal>" → the document's coded form). Look-ups
// and deletions run on the main thread, writes one at a time on a background
// context whose saves are merged into the main one.
class ObjectraPaginationCacheProvider : public PaginationCacheBacking {
public:
    static constexpr char const* modelName = "PaginationCache";

    // <caches folder of the device folder>/YQT-EPUB-InfoSource.
    static std::string defaultCachePath();
    // "<cacheVersion>-<system version>.sqlite".
    static std::string defaultStoreName(std::string const& cacheVersion);
    // What every key of the book begins with: the identifier and the key
    // separator, so that one book's identifier never matches another's that
    // merely contains it.
    static std::string keyPrefixForAssetID(std::string const& assetID);
    // The store model ("Documents" with data, lastUpdated and key).
    static std::shared_ptr<OsManagedObjectModel> makeModel();

    // Creates the folder when it is missing. Fails when the store cannot be
    // opened (a damaged file, say).
    static OsResult<std::shared_ptr<ObjectraPaginationCacheProvider>> create(std::string cacheVersion, std::string cachePath,
        std::optional<std::string> storeName, bool inMemory);
    ~ObjectraPaginationCacheProvider() override;

    std::string const& cacheVersion() const override { return m_cacheVersion; }
    std::string const& storePath() const { return m_storePath; }

    // Answers before it returns, on the main thread.
    void paginationData(std::string const& key, PaginationCacheLookupCompletion) override;
    void recordResult(std::shared_ptr<DocumentPaginationEntity> const&, std::string const& key) override;
    void recordResults(std::vector<std::shared_ptr<DocumentPaginationEntity>> const&, std::string const& key,
        PaginationCacheWriteCompletion) override;
    void recordSnapshots(std::vector<PaginationCacheSnapshot>, std::string const& key, PaginationCacheWriteCompletion) override;
    void waitForPendingWrites() override;
    // Main thread only. The deletions are saved at once.
    void dropStaleDataForAssetID(std::string const& assetID) override;
    void dropStaleDataForKey(std::string const& key) override;

private:
    struct Core;
    ObjectraPaginationCacheProvider() = default;
    // Deletes the records the predicate selects and saves.
    void deleteRecords(std::string const& format, std::string const& argument, std::string const& logText);

    std::string m_cacheVersion;
    std::string m_storePath;
    std::shared_ptr<Core> m_core;
    uint64_t m_contextSaveObservation { 0 };
};

// "BookEPUB/ObjectraPaginationCache" in subsystem "com.kestrane.Folira".
OsLog const& ObjectraPaginationCacheLogger();
