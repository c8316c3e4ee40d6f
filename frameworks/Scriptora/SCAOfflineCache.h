#pragma once

#include <cstdint>
#include <string>

// Whether the store's script application records its offline cache
// (standard defaults key "RDGenerateOfflineCache") and whether it runs from
// it (standard defaults key "SCARunFromOfflineCache").
class SCAOfflineCache {
public:
    static bool generateCache();
    static bool runFromCache();
};

// The script application's store requests; their offline answers lie in the
// caches folder, "Scriptora/OfflineCache".
class SCAStoreHTTPRequest {
public:
    static std::string offlineCachePath();
    // Reads the index of the cached answers into memory.
    static void prewarmOfflineCache();
    // How many cached answers the last prewarm found; -1 before any.
    static int64_t prewarmedResponseCount();
};
