#pragma once

#include "RDLibraryAsset.h"
#include "RDLibraryFetchRequest.h"

#include "OsObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Bookshelf sort modes.
enum RDLibrarySortMode : uint64_t {
    RDLibrarySortModeRecent = 1,
    RDLibrarySortModeTitle = 2,
    RDLibrarySortModeAuthor = 3,
    RDLibrarySortModeManual = 6,
    RDLibrarySortModeFinishedDate = 8,
    RDLibrarySortModeSeriesPurchased = 9,
    RDLibrarySortModeSeriesAll = 10,
};

// Bookshelf view modes.
enum RDLibraryViewMode : int64_t { RDLibraryViewModeGrid = 1, RDLibraryViewModeList = 2 };

// Sort descriptors of a shelf use the library's keys and these of the
// shelf: "sortTitle", "sortAuthor", "finishedDate".

// The asset of a shelf item. A shelf of the library's books shares them with
// the library's list instead of holding copies (a large library is listed
// by several shelves at once); an item that changes its asset gets a copy
// of its own first.
class RDLibraryShelfAsset {
public:
    RDLibraryShelfAsset()
        : RDLibraryShelfAsset(RDLibraryAsset {})
    {
    }
    RDLibraryShelfAsset(RDLibraryAsset asset)
        : m_asset(std::make_shared<RDLibraryAsset>(std::move(asset)))
        , m_owned(true)
    {
    }
    // An asset of a shared list: `list` keeps it alive.
    RDLibraryShelfAsset(RDLibraryAssetList const& list, RDLibraryAsset const& asset)
        : m_asset(list, &asset)
    {
    }
    RDLibraryAsset const& operator*() const { return *m_asset; }
    RDLibraryAsset const* operator->() const { return m_asset.get(); }
    operator RDLibraryAsset const&() const { return *m_asset; }
    // The item's own asset, to change.
    RDLibraryAsset& edit()
    {
        if (!m_owned || m_asset.use_count() != 1) {
            m_asset = std::make_shared<RDLibraryAsset>(*m_asset);
            m_owned = true;
        }
        return const_cast<RDLibraryAsset&>(*m_asset);
    }
    bool operator==(RDLibraryShelfAsset const& other) const { return m_asset == other.m_asset || *m_asset == *other.m_asset; }

private:
    std::shared_ptr<RDLibraryAsset const> m_asset;
    // Made here, not borrowed from a shared list.
    bool m_owned { false };
};

// A library asset as a shelf fetches it: the asset and, for collection
// members, the member's stored order.
struct RDLibraryShelfItem {
    RDLibraryShelfAsset asset;
    double sortKey { 0 };
    std::optional<OsDate> finishedDate;
};

using RDLibraryAssetPredicate = std::function<bool(RDLibraryShelfItem const&)>;

// One sort mode of a shelf: what it fetches, in which order, in which
// sections, and how the sort control names it.
class RDLibrarySortByMode : public OsObject {
public:
    static std::shared_ptr<RDLibrarySortByMode> create() { return std::shared_ptr<RDLibrarySortByMode>(new RDLibrarySortByMode); }

    bool allowsReordering() const { return m_allowsReordering; }
    void setAllowsReordering(bool value) { m_allowsReordering = value; }
    bool disabled() const { return m_disabled; }
    void setDisabled(bool value) { m_disabled = value; }
    uint64_t sortMode() const { return m_sortMode; }
    void setSortMode(uint64_t value) { m_sortMode = value; }
    std::string const& title() const { return m_title; }
    void setTitle(std::string value) { m_title = std::move(value); }
    std::string const& label() const { return m_label; }
    void setLabel(std::string value) { m_label = std::move(value); }
    RDLibraryAssetPredicate const& allowExplicitPredicate() const { return m_allowExplicitPredicate; }
    void setAllowExplicitPredicate(RDLibraryAssetPredicate value) { m_allowExplicitPredicate = std::move(value); }
    RDLibraryAssetPredicate const& hideExplicitPredicate() const { return m_hideExplicitPredicate; }
    void setHideExplicitPredicate(RDLibraryAssetPredicate value) { m_hideExplicitPredicate = std::move(value); }
    std::vector<RDLibrarySortDescriptor> const& sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(std::vector<RDLibrarySortDescriptor> value) { m_sortDescriptors = std::move(value); }
    std::optional<std::string> const& sectionKeyPath() const { return m_sectionKeyPath; }
    void setSectionKeyPath(std::optional<std::string> value) { m_sectionKeyPath = std::move(value); }
    std::optional<std::string> const& sectionKeyPathForDisplay() const { return m_sectionKeyPathForDisplay; }
    void setSectionKeyPathForDisplay(std::optional<std::string> value) { m_sectionKeyPathForDisplay = std::move(value); }
    std::string const& entityName() const { return m_entityName; }
    void setEntityName(std::string value) { m_entityName = std::move(value); }

    // The fetch predicate for the current restriction on explicit material.
    RDLibraryAssetPredicate predicate(bool explicitMaterialAllowed) const;
    // Whether a comes before b in this mode's order.
    bool itemPrecedes(RDLibraryShelfItem const& a, RDLibraryShelfItem const& b) const;
    // The value that names an item's section (empty without sections).
    std::string sectionNameForItem(RDLibraryShelfItem const&) const;

    std::string description() const;
    std::string className() const override { return "RDLibrarySortByMode"; }

    // The modes the library and user collections offer: Recent, Title,
    // Author and Manually.
    static std::vector<std::shared_ptr<RDLibrarySortByMode>> librarySortModes();
    static std::shared_ptr<RDLibrarySortByMode> makeMode(uint64_t sortMode);

private:
    RDLibrarySortByMode() = default;
    bool m_allowsReordering { false };
    bool m_disabled { false };
    uint64_t m_sortMode { 0 };
    std::string m_title;
    std::string m_label;
    RDLibraryAssetPredicate m_allowExplicitPredicate;
    RDLibraryAssetPredicate m_hideExplicitPredicate;
    std::vector<RDLibrarySortDescriptor> m_sortDescriptors;
    std::optional<std::string> m_sectionKeyPath;
    std::optional<std::string> m_sectionKeyPathForDisplay;
    std::string m_entityName { "RDLibraryAsset" };
};

// Where a section of a shelf lies (grid and list layouts alike).
struct RDLibrarySectionInfo {
    int64_t vertOffset { 0 };
    int64_t height { 0 };
    int64_t numRows { 0 };
    int64_t rowHeight { 0 };
    int64_t numBooks { 0 };
    int64_t headerHeight { 0 };
    bool operator==(RDLibrarySectionInfo const&) const = default;
};
using RDLibraryListSectionInfo = RDLibrarySectionInfo;

// The sections of a shelf from the number of books in each. Grid shelves
// put `columns` books in a row and, with more than one section, show at
// most `sectionItemRowLimit` rows (0: no limit); list shelves one book a
// row.
std::vector<RDLibrarySectionInfo> RDLibrarySectionGeometry(std::vector<int64_t> const& booksPerSection, bool grid, int64_t columns,
    int64_t rowHeight, int64_t sectionHeaderHeight, int64_t sectionItemRowLimit, int64_t booksAreaTop);

// Case-insensitive order of titles and names.
int RDLibraryCompareStrings(std::string const& a, std::string const& b);
