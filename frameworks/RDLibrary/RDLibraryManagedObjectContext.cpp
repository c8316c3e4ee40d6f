#include "RDLibraryManagedObjectContext.h"

#include "RDLibrary.h"

void RDLibraryAssetDerivedAttributes::applyTo(RDLibraryAsset& asset) const
{
    if (isNew)
        asset.isNew = *isNew;
    if (readingProgress)
        asset.readingProgress = *readingProgress;
    if (bookHighWaterMarkProgress)
        asset.bookHighWaterMarkProgress = *bookHighWaterMarkProgress;
    if (seriesNextFlag)
        asset.seriesNextFlag = *seriesNextFlag;
    if (epubID) {
        asset.epubID = *epubID;
        asset.epubIDRecorded = true;
    }
    if (sortAuthor)
        asset.sortAuthor = *sortAuthor;
    if (isFinished)
        asset.isFinished = *isFinished;
    if (dateFinished)
        asset.dateFinished = *dateFinished;
    if (isTrackedAsRecent)
        asset.isTrackedAsRecent = *isTrackedAsRecent;
    if (author)
        asset.author = *author;
    if (title)
        asset.title = *title;
    if (genre)
        asset.genre = *genre;
    if (language)
        asset.language = *language;
    if (pageProgressionDirection)
        asset.pageProgressionDirection = *pageProgressionDirection;
    if (coverWritingMode)
        asset.coverWritingMode = *coverWritingMode;
    if (pageCount)
        asset.pageCount = *pageCount;
}

void RDLibraryAssetDerivedAttributes::mergeFrom(RDLibraryAssetDerivedAttributes const& newer)
{
    if (newer.isNew)
        isNew = newer.isNew;
    if (newer.readingProgress)
        readingProgress = newer.readingProgress;
    if (newer.bookHighWaterMarkProgress)
        bookHighWaterMarkProgress = newer.bookHighWaterMarkProgress;
    if (newer.seriesNextFlag)
        seriesNextFlag = newer.seriesNextFlag;
    if (newer.epubID)
        epubID = newer.epubID;
    if (newer.sortAuthor)
        sortAuthor = newer.sortAuthor;
    if (newer.isFinished)
        isFinished = newer.isFinished;
    if (newer.dateFinished)
        dateFinished = newer.dateFinished;
    if (newer.isTrackedAsRecent)
        isTrackedAsRecent = newer.isTrackedAsRecent;
    for (auto field : { &RDLibraryAssetDerivedAttributes::author, &RDLibraryAssetDerivedAttributes::title, &RDLibraryAssetDerivedAttributes::genre,
             &RDLibraryAssetDerivedAttributes::language, &RDLibraryAssetDerivedAttributes::pageProgressionDirection,
             &RDLibraryAssetDerivedAttributes::coverWritingMode }) {
        if (newer.*field)
            this->*field = newer.*field;
    }
    if (newer.pageCount)
        pageCount = newer.pageCount;
}

void RDLibraryManagedObjectContext::loadSnapshot() const
{
    if (m_snapshot)
        return;
    auto library = m_library.lock();
    m_snapshot = library ? library->sharedAssets() : std::make_shared<std::vector<RDLibraryAsset> const>();
    for (size_t i = 0; i < m_snapshot->size(); ++i)
        m_rows.emplace((*m_snapshot)[i].assetID, i);
}

std::vector<RDLibraryAsset> RDLibraryManagedObjectContext::assets() const
{
    loadSnapshot();
    auto assets = *m_snapshot;
    if (!m_changes.empty())
        for (auto& asset : assets)
            if (auto found = m_changes.find(asset.assetID); found != m_changes.end())
                found->second.applyTo(asset);
    return assets;
}

std::vector<RDLibraryAsset> RDLibraryManagedObjectContext::executeFetchRequest(RDLibraryFetchRequest const& request) const
{
    loadSnapshot();
    // Without edits of its own the context fetches from the library's list
    // as it is; only edits need a copy to apply them to.
    if (m_changes.empty())
        return RDLibraryExecuteFetchRequest(*m_snapshot, request);
    return RDLibraryExecuteFetchRequest(assets(), request);
}

int64_t RDLibraryManagedObjectContext::countForFetchRequest(RDLibraryFetchRequest const& request) const
{
    auto counted = request;
    counted.fetchLimit = 0;
    return int64_t(executeFetchRequest(counted).size());
}

std::optional<RDLibraryAsset> RDLibraryManagedObjectContext::existingAssetWithID(std::string const& assetID) const
{
    loadSnapshot();
    auto row = m_rows.find(assetID);
    if (row == m_rows.end())
        return std::nullopt;
    auto asset = (*m_snapshot)[row->second];
    if (auto found = m_changes.find(assetID); found != m_changes.end())
        found->second.applyTo(asset);
    return asset;
}

bool RDLibraryManagedObjectContext::setDifferentIsNew(std::string const& assetID, bool isNew)
{
    auto asset = existingAssetWithID(assetID);
    if (!asset || asset->isNew == isNew)
        return false;
    changeFor(assetID).isNew = isNew;
    return true;
}

bool RDLibraryManagedObjectContext::setDifferentNumber(std::string const& assetID, std::string const& key, double value)
{
    auto asset = existingAssetWithID(assetID);
    if (!asset)
        return false;
    if (key == "readingProgress") {
        if (asset->readingProgress == value)
            return false;
        changeFor(assetID).readingProgress = value;
        return true;
    }
    if (key == "bookHighWaterMarkProgress") {
        if (asset->bookHighWaterMarkProgress == value)
            return false;
        changeFor(assetID).bookHighWaterMarkProgress = value;
        return true;
    }
    return false;
}

bool RDLibraryManagedObjectContext::setDifferentSeriesNextFlag(std::string const& assetID, bool flag)
{
    auto asset = existingAssetWithID(assetID);
    if (!asset || asset->seriesNextFlag == flag)
        return false;
    changeFor(assetID).seriesNextFlag = flag;
    return true;
}

bool RDLibraryManagedObjectContext::setDifferentEpubID(std::string const& assetID, std::string const& epubID)
{
    auto asset = existingAssetWithID(assetID);
    if (!asset || (asset->epubIDRecorded && asset->epubID == epubID))
        return false;
    changeFor(assetID).epubID = epubID;
    return true;
}

bool RDLibraryManagedObjectContext::setDifferentSortAuthor(std::string const& assetID, std::string const& sortAuthor)
{
    auto asset = existingAssetWithID(assetID);
    if (!asset || asset->sortAuthor == sortAuthor)
        return false;
    changeFor(assetID).sortAuthor = sortAuthor;
    return true;
}

bool RDLibraryManagedObjectContext::setDifferentIsTrackedAsRecent(std::string const& assetID, bool tracked)
{
    auto asset = existingAssetWithID(assetID);
    if (!asset || asset->isTrackedAsRecent == tracked)
        return false;
    changeFor(assetID).isTrackedAsRecent = tracked;
    return true;
}

void RDLibraryManagedObjectContext::setFinishedStateUserSetsFinished(std::string const& assetID, OsDate date)
{
    auto asset = existingAssetWithID(assetID);
    if (!asset || asset->isFinished)
        return;
    auto& change = changeFor(assetID);
    change.isFinished = true;
    change.dateFinished = date;
}

void RDLibraryManagedObjectContext::touchSeriesParentsOfAssetWithID(std::string const& assetID)
{
    auto asset = existingAssetWithID(assetID);
    if (!asset || asset->seriesID.empty())
        return;
    loadSnapshot();
    for (auto const& candidate : *m_snapshot)
        if (candidate.isContainer() && candidate.seriesID == asset->seriesID)
            changeFor(candidate.assetID).touched = true;
}

bool RDLibraryManagedObjectContext::setDifferentMetadata(std::string const& assetID,
    std::optional<std::string> RDLibraryAssetDerivedAttributes::*field, std::string const& value)
{
    auto asset = existingAssetWithID(assetID);
    if (!asset)
        return false;
    RDLibraryAssetDerivedAttributes probe;
    probe.*field = value;
    auto updated = *asset;
    probe.applyTo(updated);
    if (updated == *asset)
        return false;
    changeFor(assetID).*field = value;
    return true;
}

bool RDLibraryManagedObjectContext::setDifferentPageCount(std::string const& assetID, int64_t pageCount)
{
    auto asset = existingAssetWithID(assetID);
    if (!asset || asset->pageCount == pageCount)
        return false;
    changeFor(assetID).pageCount = pageCount;
    return true;
}
