#pragma once

#include "OsValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One book of the library as its data sources describe it. The data source
// with the lowest rank wins when two hold the same asset identifier.
struct RDLibraryAsset {
    std::string assetID;
    std::string storeID;
    std::string epubID;
    std::string fileName;
    std::string title;
    std::string author;
    double readingProgress { 0 };
    // 1: present and can be opened.
    int64_t state { 0 };
    // 1 EPUB, 3 PDF, 4 rich-book package, 5 series container, 6 audiobook.
    int16_t contentType { 0 };
    bool isPreorder { false };
    bool isStoreAsset { false };
    std::optional<OsDate> expectedDate;
    std::optional<OsDate> lastOpenDate;
    std::vector<std::string> collectionMemberIDs;
    std::string dataSourceIdentifier;

    bool canOpen() const { return state == 1; }
    bool isAudiobook() const { return contentType == 6; }
    bool operator==(RDLibraryAsset const&) const = default;
};
