#pragma once

#include "OsValue.h"

#include <optional>

// The disk cache of the root bar's standard items
// (Library/Caches/RDStandardItemsCache.plist).
class RDStandardItemsCacheManager {
public:
    // Loads the cache ahead of use; a missing or unreadable file leaves it empty.
    static void prewarm();
    static bool isPrewarmed();
    // The items read by prewarm (nothing when there was no cache).
    static std::optional<OsArray> cachedItems();
    static std::string cachePath();
};
