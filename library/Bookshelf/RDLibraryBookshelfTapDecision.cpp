#include "RDLibraryBookshelfTapDecision.h"

RDLibraryBookshelfTapAction RDLibraryBookshelfTapDecision(RDLibraryBookshelfTapFacts const& facts)
{
    using Action = RDLibraryBookshelfTapAction;
    auto const& asset = facts.asset;
    bool isStoreOrSeriesItem = asset.isStoreItem || asset.isSeriesItem;
    if (asset.isContainer())
        return facts.isEditing ? Action::Nothing : Action::OpenSeriesContainer;
    if (!facts.isBookStoreAllowed && isStoreOrSeriesItem)
        return Action::ShowUnavailableInStorefront;
    if ((asset.isSeriesItem || asset.isPreorder || asset.isStoreItem) && !asset.isSample) {
        if (facts.isEditing)
            return Action::Nothing;
        if (facts.isMemberOfSamplesCollection && !facts.isOffline && !facts.isWantToReadCollection)
            return Action::OpenStoreSample;
        if (facts.isSeriesCollection || facts.isWantToReadCollection)
            return Action::ShowBooksInSection;
        return Action::ShowProductPage;
    }
    if (asset.isDownloading && !asset.streamable)
        return Action::ToggleDownloadPaused;
    if (facts.isEditing)
        return Action::Nothing;
    if (facts.isMemberOfSamplesCollection && !facts.isOffline && facts.isWantToReadCollection && (isStoreOrSeriesItem || asset.isSample))
        return Action::ShowBooksInSection;
    bool openable = asset.isLocal() || (facts.isSupplementalContent && !facts.isOffline) || asset.isSample
        || (asset.streamable && !facts.isOffline) || facts.isPlaying;
    if (!openable)
        return facts.isOffline ? Action::ShowOfflineAlert : Action::DownloadBook;
    return Action::OpenBook;
}

RDLibraryBookshelfStoreWindow RDLibraryBookshelfStoreWindowFor(int64_t count, int64_t focusedIndex)
{
    constexpr int64_t limit = 100;
    if (count <= limit)
        return { 0, count, focusedIndex };
    int64_t start = 0;
    if (focusedIndex < 49)
        start = 0;
    else if (count < focusedIndex + 51)
        start = count - limit;
    else
        start = focusedIndex - 49;
    return { start, limit, focusedIndex - start };
}
