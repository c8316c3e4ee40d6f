#pragma once

#include "RDLibraryAsset.h"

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
