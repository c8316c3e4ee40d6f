#pragma once

#include "OsValue.h"

#include <memory>
#include <string>

class PLEpubInfoSource;

// What the library's asset metadata cache reads from and writes back to the
// book records. Blocks the caller for the store's synchronous record block:
// never call it from the store's own private queue.
class PLAssetMetadataCache {
public:
    // "coverWritingMode", "language", "pageProgressionDirection", each when
    // the record has it; empty without a record. The store defaults to the
    // shared one.
    static OsDictionary coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(std::string const& assetID,
        std::shared_ptr<PLEpubInfoSource> source = nullptr);
    // Each value is written only when non-empty and different from the
    // stored one; nothing happens without a record.
    static void saveTitle(std::string const& title, std::string const& author, std::string const& genre, std::string const& language,
        std::string const& pageProgressionDirection, std::string const& assetID, std::shared_ptr<PLEpubInfoSource> source = nullptr);
};
