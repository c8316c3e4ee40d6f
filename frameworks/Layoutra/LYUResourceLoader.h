#pragma once

#include <cstdint>
#include <string>

// Loads the store templates' resources. The offline cache (for runs without
// the network) lies in the caches folder, "Layoutra/OfflineCache".
class LYUResourceLoader {
public:
    static std::string offlineCachePath();
    // Reads the index of the offline cache (every file in it) into memory,
    // so that the first template does not wait for the disk.
    static void prewarmOfflineCache();
    // How many cached resources the last prewarm found; -1 before any.
    static int64_t prewarmedResourceCount();
};
