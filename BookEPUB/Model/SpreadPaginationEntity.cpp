#include "SpreadPaginationEntity.h"

#include "OsLog.h"

#include <ostream>

std::optional<PageLocation> SpreadPaginationEntity::Column::location() const
{
    if (auto const* location = std::get_if<PageLocation>(&m_value))
        return *location;
    return std::nullopt;
}

std::string SpreadPaginationEntity::Column::description() const
{
    if (auto const* location = std::get_if<PageLocation>(&m_value))
        return location->description();
    return "____";
}

SpreadPaginationEntity SpreadPaginationEntity::initial(PageLocation location, int64_t columnCount,
    std::string configuration)
{
    if (columnCount < 1)
        OS_FATAL("SpreadPaginationEntity.initial needs a column count of at least 1, not " + std::to_string(columnCount));
    SpreadPaginationEntity spread;
    spread.columns.reserve(size_t(columnCount));
    spread.columns.assign(size_t(columnCount - 1), Column::blank());
    spread.columns.push_back(Column::location(location));
    spread.configuration = std::move(configuration);
    return spread;
}

SpreadPaginationEntity SpreadPaginationEntity::nonInitial(std::vector<PageLocation> const& locations,
    int64_t columnCount, std::string configuration)
{
    if (columnCount < 1 || locations.empty() || locations.size() > uint64_t(columnCount))
        OS_FATAL("SpreadPaginationEntity.nonInitial needs 1 to " + std::to_string(columnCount) + " locations, not "
            + std::to_string(locations.size()));
    SpreadPaginationEntity spread;
    spread.columns.reserve(size_t(columnCount));
    for (auto const& location : locations)
        spread.columns.push_back(Column::location(location));
    spread.columns.resize(size_t(columnCount), Column::blank());
    spread.configuration = std::move(configuration);
    return spread;
}

std::optional<PageLocation> SpreadPaginationEntity::firstLocation() const
{
    for (auto const& column : columns) {
        if (auto location = column.location())
            return location;
    }
    return std::nullopt;
}

std::optional<PageLocation> SpreadPaginationEntity::lastLocation() const
{
    for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
        if (auto location = it->location())
            return location;
    }
    return std::nullopt;
}

bool SpreadPaginationEntity::contains(PageLocation const& location) const
{
    for (auto const& column : columns) {
        if (column.location() == location)
            return true;
    }
    return false;
}

std::string SpreadPaginationEntity::description() const
{
    std::string text = "[";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            text += "|";
        text += columns[i].description();
    }
    return text + "]";
}

std::ostream& operator<<(std::ostream& out, SpreadPaginationEntity const& spread)
{
    return out << spread.description();
}
