#pragma once

#include "OsValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One book of the library as the library model lists it. The data source
// with the lowest rank wins when two hold the same asset identifier.
struct RDLibraryAsset {
    std::string assetID;
    std::string storeID;
    std::string temporaryAssetID;
    std::string epubID;
    std::string fileName;
    std::string title;
    std::string sortTitle;
    std::string author;
    std::string sortAuthor;
    std::string genre;
    // The book's file or folder; empty when the book is not on the device.
    std::string path;
    double readingProgress { 0 };
    // 1: present and can be opened; 2: being restored from a backup.
    int64_t state { 0 };
    // 1 EPUB, 3 PDF, 4 rich-book package, 5 series container, 6 audiobook.
    int16_t contentType { 0 };
    bool isPreorder { false };
    bool isStoreAsset { false };
    bool isSample { false };
    bool isProof { false };
    bool isEphemeral { false };
    std::optional<OsDate> purchaseDate;
    std::optional<OsDate> expectedDate;
    std::optional<OsDate> lastOpenDate;
    std::vector<std::string> collectionMemberIDs;
    std::string dataSourceIdentifier;
    // When the book entered the library: the order of indexing and resumes.
    std::optional<OsDate> creationDate;
    std::optional<bool> isExplicit;
    int64_t fileSize { 0 };
    std::string seriesID;
    // Orders the books of a series; a series container lists its books.
    std::string seriesSortKey;
    std::vector<std::string> seriesStackAssetIDs;
    std::string language;
    // Store and download facts that the store screens show.
    bool isStoreItem { false };
    bool isSeriesItem { false };
    int64_t seriesType { 0 };
    bool isCloud { false };
    bool isDownloading { false };
    bool isDownloadingSupplementalContent { false };
    bool streamable { false };
    // A store's preview of an audiobook: listening to it neither clears the
    // new flag nor finishes the book.
    bool isAudiobookPreview { false };
    // Set while the book has no annotation of its own (never opened).
    bool isNew { false };
    bool isFinished { false };
    std::optional<OsDate> dateFinished;
    std::optional<OsDate> lastEngagedDate;
    std::string pageProgressionDirection;
    // The writing mode of the cover's title ("vertical-rl" and the like).
    std::string coverWritingMode;
    // The furthest reading progress reached, from the book's reading position.
    std::optional<double> bookHighWaterMarkProgress;
    // Marks the book that follows a finished book of a series the user owns.
    bool seriesNextFlag { false };
    bool isSupplementalContent { false };
    // Whether the book is listed among the recently engaged books (a book
    // taken out of that list keeps its dates).
    bool isTrackedAsRecent { true };
    // Whether epubID was read from the book file: an empty one then records
    // that the file has none.
    bool epubIDRecorded { false };
    // The book's place in each collection it belongs to (collection
    // identifier → sort key; a larger key sorts first).
    std::map<std::string, int64_t> collectionSortKeys;
    // Pages of a PDF (0 when unknown or not a PDF).
    int64_t pageCount { 0 };

    bool canOpen() const { return state == 1; }
    bool isLocal() const { return !path.empty() && !isCloud; }
    bool isPreorderBook() const { return isPreorder; }
    bool isContainer() const { return contentType == 5; }
    bool isAudiobook() const { return contentType == 6; }
    bool operator==(RDLibraryAsset const&) const = default;
};

// The library's books as one list shared by every reader: it does not change
// while it is held (a change of the library makes a new list).
using RDLibraryAssetList = std::shared_ptr<std::vector<RDLibraryAsset> const>;
