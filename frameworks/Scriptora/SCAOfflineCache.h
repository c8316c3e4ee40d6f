#pragma once

#include "OsUserDefaults.h"

// Whether the store's script application runs from its offline cache
// (standard defaults key "SCARunFromOfflineCache").
class SCAOfflineCache {
public:
    static bool runFromCache() { return OsUserDefaults::standardUserDefaults()->boolForKey("SCARunFromOfflineCache"); }
};
