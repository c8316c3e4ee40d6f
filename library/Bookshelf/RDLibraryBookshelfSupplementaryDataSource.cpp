#include "RDLibraryBookshelfSupplementaryDataSource.h"

#include "RDLibraryBookshelfViewConfiguration.h"

#include "OsUserDefaults.h"

std::string RDLibraryBookshelfSupplementaryDataSource::sortModeDefaultsKey(std::string const& collectionID)
{
    return "RDLibraryBookshelfSortMode." + collectionID;
}

std::string RDLibraryBookshelfSupplementaryDataSource::viewModeDefaultsKey(std::string const& collectionID)
{
    return "RDLibraryBookshelfViewMode." + collectionID;
}

std::shared_ptr<RDLibraryBookshelfSupplementaryDataSource> RDLibraryBookshelfSupplementaryDataSource::create(std::string collectionID,
    std::string title, std::vector<std::shared_ptr<RDLibrarySortByMode>> sortModes, uint64_t defaultSortMode)
{
    auto source = std::shared_ptr<RDLibraryBookshelfSupplementaryDataSource>(new RDLibraryBookshelfSupplementaryDataSource);
    source->m_collectionID = std::move(collectionID);
    source->m_title = std::move(title);
    source->m_sortModes = std::move(sortModes);
    source->m_sortMode = defaultSortMode;
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto stored = defaults->objectForKey(sortModeDefaultsKey(source->m_collectionID));
    if (stored.isInteger()) {
        // A stored mode that this shelf no longer offers falls back to the default.
        for (auto const& mode : source->m_sortModes)
            if (int64_t(mode->sortMode()) == stored.integerValue())
                source->m_sortMode = mode->sortMode();
    }
    auto view = defaults->objectForKey(viewModeDefaultsKey(source->m_collectionID));
    if (view.isInteger() && (view.integerValue() == RDLibraryViewModeGrid || view.integerValue() == RDLibraryViewModeList))
        source->m_viewMode = view.integerValue();
    return source;
}

std::shared_ptr<RDLibrarySortByMode> RDLibraryBookshelfSupplementaryDataSource::currentSortMode() const
{
    for (auto const& mode : m_sortModes)
        if (mode->sortMode() == m_sortMode)
            return mode;
    return m_sortModes.empty() ? RDLibrarySortByMode::makeMode(m_sortMode) : m_sortModes.front();
}

bool RDLibraryBookshelfSupplementaryDataSource::setSortMode(uint64_t sortMode)
{
    bool offered = false;
    for (auto const& mode : m_sortModes)
        offered = offered || mode->sortMode() == sortMode;
    if (!offered)
        return false;
    m_sortMode = sortMode;
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setInteger(int64_t(sortMode), sortModeDefaultsKey(m_collectionID));
    defaults->synchronize();
    return true;
}

void RDLibraryBookshelfSupplementaryDataSource::setViewMode(int64_t viewMode)
{
    if (viewMode != RDLibraryViewModeGrid && viewMode != RDLibraryViewModeList)
        return;
    m_viewMode = viewMode;
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setInteger(viewMode, viewModeDefaultsKey(m_collectionID));
    defaults->synchronize();
}

void RDLibraryBookshelfSupplementaryDataSource::applyConfiguration(std::shared_ptr<RDLibraryBookshelfViewConfiguration> const& configuration)
{
    m_configuration = configuration;
    if (!configuration)
        return;
    m_canChangeViewMode = configuration->canChangeViewMode();
    m_showsSortControl = configuration->showsSortControl();
    m_seriesID = configuration->seriesID();
    m_noBooksDescriptionHeader = configuration->noBooksDescriptionHeader();
    m_noBooksDescription = configuration->noBooksDescription();
    auto viewMode = configuration->initialViewMode();
    if (viewMode == RDLibraryViewModeGrid || viewMode == RDLibraryViewModeList)
        m_viewMode = viewMode;
}
