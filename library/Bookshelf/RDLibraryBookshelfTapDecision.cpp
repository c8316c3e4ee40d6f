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
