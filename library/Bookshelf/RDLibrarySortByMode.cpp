#include "RDLibrarySortByMode.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace RDLibrarySortByModeDetail {
std::string folded(std::string const& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        out.push_back(char(std::tolower(c)));
    return out;
}

std::string sortTitle(RDLibraryAsset const& asset)
{
    return asset.sortTitle.empty() ? asset.title : asset.sortTitle;
}

std::string sortAuthor(RDLibraryAsset const& asset)
{
    return asset.sortAuthor.empty() ? asset.author : asset.sortAuthor;
}

// -1, 0 or 1 for one key; missing dates come last.
int compareKey(RDLibrarySortDescriptor const& descriptor, RDLibraryShelfItem const& a, RDLibraryShelfItem const& b)
{
    auto compareDates = [](std::optional<OsDate> const& x, std::optional<OsDate> const& y) {
        if (x && y)
            return *x < *y ? -1 : (*y < *x ? 1 : 0);
        return x ? 1 : (y ? -1 : 0);
    };
    int order = 0;
    if (descriptor.key == "lastOpenDate")
        order = compareDates(a.asset->lastOpenDate ? a.asset->lastOpenDate : a.asset->purchaseDate, b.asset->lastOpenDate ? b.asset->lastOpenDate : b.asset->purchaseDate);
    else if (descriptor.key == "finishedDate" || descriptor.key == "dateFinished")
        order = compareDates(a.finishedDate ? a.finishedDate : a.asset->dateFinished, b.finishedDate ? b.finishedDate : b.asset->dateFinished);
    else if (descriptor.key == "assetID")
        order = a.asset->assetID < b.asset->assetID ? -1 : (b.asset->assetID < a.asset->assetID ? 1 : 0);
    else if (descriptor.key == "sortTitle")
        order = RDLibraryCompareStrings(sortTitle(*a.asset), sortTitle(*b.asset));
    else if (descriptor.key == "sortAuthor")
        order = RDLibraryCompareStrings(sortAuthor(*a.asset), sortAuthor(*b.asset));
    else if (descriptor.key == "seriesSortKey")
        order = RDLibraryCompareStrings(a.asset->seriesSortKey, b.asset->seriesSortKey);
    else if (descriptor.key == "sortKey")
        order = a.sortKey < b.sortKey ? -1 : (b.sortKey < a.sortKey ? 1 : 0);
    return descriptor.ascending ? order : -order;
}

bool notExplicit(RDLibraryShelfItem const& item)
{
    return !item.asset->isExplicit.value_or(false);
}
}

int RDLibraryCompareStrings(std::string const& a, std::string const& b)
{
    auto x = RDLibrarySortByModeDetail::folded(a);
    auto y = RDLibrarySortByModeDetail::folded(b);
    if (x != y)
        return x < y ? -1 : 1;
    return a < b ? -1 : (b < a ? 1 : 0);
}

RDLibraryAssetPredicate RDLibrarySortByMode::predicate(bool explicitMaterialAllowed) const
{
    return explicitMaterialAllowed ? m_allowExplicitPredicate : m_hideExplicitPredicate;
}

bool RDLibrarySortByMode::itemPrecedes(RDLibraryShelfItem const& a, RDLibraryShelfItem const& b) const
{
    for (auto const& descriptor : m_sortDescriptors) {
        if (int order = RDLibrarySortByModeDetail::compareKey(descriptor, a, b))
            return order < 0;
    }
    return a.asset->assetID < b.asset->assetID;
}

std::string RDLibrarySortByMode::sectionNameForItem(RDLibraryShelfItem const& item) const
{
    if (!m_sectionKeyPath)
        return {};
    if (*m_sectionKeyPath == "sortAuthor")
        return RDLibrarySortByModeDetail::sortAuthor(*item.asset);
    if (*m_sectionKeyPath == "seriesID")
        return item.asset->seriesID;
    return {};
}

std::string RDLibrarySortByMode::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void const*>(this));
    return "<" + className() + " " + address + " title=\"" + m_title + "\" label=\"" + m_label + "\" sortMode=" + std::to_string(m_sortMode) + ">";
}

std::shared_ptr<RDLibrarySortByMode> RDLibrarySortByMode::makeMode(uint64_t sortMode)
{
    using namespace RDLibrarySortByModeDetail;
    auto mode = create();
    mode->setSortMode(sortMode);
    auto all = [](RDLibraryShelfItem const&) { return true; };
    mode->setAllowExplicitPredicate(all);
    mode->setHideExplicitPredicate(notExplicit);
    switch (sortMode) {
    case RDLibrarySortModeRecent:
        mode->setTitle("Recent");
        mode->setLabel("Sort by Recent");
        mode->setSortDescriptors({ { "lastOpenDate", false }, { "sortTitle", true } });
        break;
    case RDLibrarySortModeTitle:
        mode->setTitle("Title");
        mode->setLabel("Sort by Title");
        mode->setSortDescriptors({ { "sortTitle", true } });
        break;
    case RDLibrarySortModeAuthor:
        mode->setTitle("Author");
        mode->setLabel("Sort by Author");
        mode->setSortDescriptors({ { "sortAuthor", true }, { "sortTitle", true } });
        mode->setSectionKeyPath("sortAuthor");
        mode->setSectionKeyPathForDisplay("sortAuthor");
        break;
    case RDLibrarySortModeManual:
        mode->setTitle("Manually");
        mode->setLabel("Sort Manually");
        mode->setAllowsReordering(true);
        mode->setEntityName("RDCollectionMember");
        mode->setSortDescriptors({ { "sortKey", false } });
        break;
    case RDLibrarySortModeFinishedDate:
        mode->setSortDescriptors({ { "finishedDate", false }, { "sortTitle", true } });
        break;
    case RDLibrarySortModeSeriesPurchased:
        mode->setTitle("Purchased");
        mode->setLabel("Purchased");
        mode->setSortDescriptors({ { "seriesSortKey", true } });
        mode->setAllowExplicitPredicate([](RDLibraryShelfItem const& item) { return !item.asset->isStoreItem; });
        mode->setHideExplicitPredicate([](RDLibraryShelfItem const& item) { return !item.asset->isStoreItem && notExplicit(item); });
        break;
    case RDLibrarySortModeSeriesAll:
        mode->setTitle("All In Series");
        mode->setLabel("All In Series");
        mode->setSortDescriptors({ { "seriesSortKey", true } });
        break;
    default:
        break;
    }
    return mode;
}

std::vector<std::shared_ptr<RDLibrarySortByMode>> RDLibrarySortByMode::librarySortModes()
{
    return { makeMode(RDLibrarySortModeRecent), makeMode(RDLibrarySortModeTitle), makeMode(RDLibrarySortModeAuthor), makeMode(RDLibrarySortModeManual) };
}

std::vector<RDLibrarySectionInfo> RDLibrarySectionGeometry(std::vector<int64_t> const& booksPerSection, bool grid, int64_t columns,
    int64_t rowHeight, int64_t sectionHeaderHeight, int64_t sectionItemRowLimit, int64_t booksAreaTop)
{
    std::vector<RDLibrarySectionInfo> sections;
    bool several = booksPerSection.size() > 1;
    int64_t offset = booksAreaTop;
    for (int64_t books : booksPerSection) {
        RDLibrarySectionInfo info;
        info.vertOffset = offset;
        info.numBooks = books;
        info.rowHeight = rowHeight;
        info.headerHeight = several ? sectionHeaderHeight : 0;
        if (grid) {
            int64_t perRow = std::max<int64_t>(columns, 1);
            info.numRows = (books + perRow - 1) / perRow;
            if (sectionItemRowLimit != 0 && several)
                info.numRows = std::min(info.numRows, sectionItemRowLimit);
        } else {
            info.numRows = books;
        }
        info.height = info.headerHeight + info.numRows * rowHeight;
        offset = info.vertOffset + info.height;
        sections.push_back(info);
    }
    return sections;
}
