#pragma once

#include "RDLibraryAsset.h"

#include <cstdint>

// What a tap on a shelf item means.
enum class RDLibraryBookshelfTapAction {
    Nothing,
    OpenSeriesContainer,
    ShowUnavailableInStorefront,
    OpenStoreSample,
    ShowBooksInSection,
    ShowProductPage,
    ToggleDownloadPaused,
    ShowOfflineAlert,
    DownloadBook,
    OpenBook,
};

// What the shelf knows when an item is tapped.
struct RDLibraryBookshelfTapFacts {
    RDLibraryAsset asset;
    bool isEditing { false };
    bool isPlaying { false };
    bool isBookStoreAllowed { true };
    bool isOffline { false };
    bool isWantToReadCollection { false };
    bool isSeriesCollection { false };
    bool isMemberOfSamplesCollection { false };
    bool isSupplementalContent { false };
};

// The first rule that matches decides.
RDLibraryBookshelfTapAction RDLibraryBookshelfTapDecision(RDLibraryBookshelfTapFacts const&);

// The window of at most 100 product pages that a tap on one of `count`
// store items of a section sends: its first index and the tapped item's
// index inside it.
struct RDLibraryBookshelfStoreWindow {
    int64_t start { 0 };
    int64_t length { 0 };
    int64_t focusedIndex { 0 };
    bool operator==(RDLibraryBookshelfStoreWindow const&) const = default;
};
RDLibraryBookshelfStoreWindow RDLibraryBookshelfStoreWindowFor(int64_t count, int64_t focusedIndex);
