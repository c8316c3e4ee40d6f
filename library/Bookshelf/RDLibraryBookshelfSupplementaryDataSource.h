#pragma once

#include "RDLibraryBookshelfBooksDataSource.h"
#include "RDLibrarySortByMode.h"

#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a shelf shows beside its books: its title, its sort modes with the
// chosen one, and its view mode. The chosen modes of a collection are kept
// in the standard defaults, so that they survive a relaunch.
class RDLibraryBookshelfViewConfiguration;

class RDLibraryBookshelfSupplementaryDataSource : public OsObject, public RDLibraryBookshelfSortModeProviding {
public:
    static std::shared_ptr<RDLibraryBookshelfSupplementaryDataSource> create(std::string collectionID, std::string title,
        std::vector<std::shared_ptr<RDLibrarySortByMode>> sortModes, uint64_t defaultSortMode);

    std::string const& collectionID() const { return m_collectionID; }
    std::string const& title() const { return m_title; }
    std::vector<std::shared_ptr<RDLibrarySortByMode>> const& sortModes() const { return m_sortModes; }
    std::shared_ptr<RDLibrarySortByMode> currentSortMode() const override;
    uint64_t sortMode() const { return m_sortMode; }
    // Stores the mode; false for a mode the shelf does not offer.
    bool setSortMode(uint64_t);
    int64_t viewMode() const { return m_viewMode; }
    void setViewMode(int64_t);
    bool canChangeViewMode() const { return m_canChangeViewMode; }
    // Takes the texts, flags and first view mode of a shelf's configuration.
    void applyConfiguration(std::shared_ptr<RDLibraryBookshelfViewConfiguration> const&);
    std::shared_ptr<RDLibraryBookshelfViewConfiguration> const& configuration() const { return m_configuration; }
    std::optional<std::string> const& seriesID() const { return m_seriesID; }
    std::string const& noBooksDescriptionHeader() const { return m_noBooksDescriptionHeader; }
    std::string const& noBooksDescription() const { return m_noBooksDescription; }
    bool showsSortControl() const { return m_showsSortControl; }
    bool canReorder() const { return m_sortMode == RDLibrarySortModeManual; }

    static std::string sortModeDefaultsKey(std::string const& collectionID);
    static std::string viewModeDefaultsKey(std::string const& collectionID);
    std::string className() const override { return "RDLibraryBookshelfSupplementaryDataSource"; }

private:
    RDLibraryBookshelfSupplementaryDataSource() = default;
    std::string m_collectionID;
    std::string m_title;
    std::vector<std::shared_ptr<RDLibrarySortByMode>> m_sortModes;
    uint64_t m_sortMode { RDLibrarySortModeRecent };
    int64_t m_viewMode { RDLibraryViewModeGrid };
    bool m_canChangeViewMode { true };
    bool m_showsSortControl { true };
    std::optional<std::string> m_seriesID;
    std::string m_noBooksDescriptionHeader;
    std::string m_noBooksDescription;
    std::shared_ptr<RDLibraryBookshelfViewConfiguration> m_configuration;
};
