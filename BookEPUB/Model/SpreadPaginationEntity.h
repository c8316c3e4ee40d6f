#pragma once

#include "PageLocation.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// One spread: the pages shown together, one column each (a page location or
// blank), and the configuration key of the pagination that made it.
struct SpreadPaginationEntity {
    // A column shows the page at a location, or no page.
    class Column {
    public:
        static Column blank() { return Column(Blank {}); }
        static Column location(PageLocation location) { return Column(location); }

        bool isBlank() const { return std::holds_alternative<Blank>(m_value); }
        // The page location of a location column; nothing for a blank one.
        std::optional<PageLocation> location() const;

        bool operator==(Column const&) const = default;
        // "____" for a blank column, else the page location's "<3:12>".
        std::string description() const;

    private:
        struct Blank {
            bool operator==(Blank const&) const = default;
        };
        explicit Column(std::variant<Blank, PageLocation> value) : m_value(value) { }
        std::variant<Blank, PageLocation> m_value;
    };

    std::vector<Column> columns;
    std::string configuration;

    // The first spread of a document: columnCount - 1 blank columns, then the
    // location. The column count must be at least 1.
    static SpreadPaginationEntity initial(PageLocation location, int64_t columnCount, std::string configuration);
    // A following spread: one column per location (1 to columnCount of
    // them), then blank columns up to the column count.
    static SpreadPaginationEntity nonInitial(std::vector<PageLocation> const& locations, int64_t columnCount,
        std::string configuration);

    std::optional<PageLocation> firstLocation() const;
    std::optional<PageLocation> lastLocation() const;
    // Whether a location column holds exactly this page (ordinal and offset).
    bool contains(PageLocation const&) const;

    // Same columns in the same order and the same configuration key.
    bool operator==(SpreadPaginationEntity const&) const = default;
    // "[____|<3:0>]".
    std::string description() const;
};

std::ostream& operator<<(std::ostream&, SpreadPaginationEntity const&);

template<> struct std::hash<SpreadPaginationEntity::Column> {
    size_t operator()(SpreadPaginationEntity::Column const& column) const
    {
        auto location = column.location();
        if (!location)
            return std::hash<int> {}(0);
        size_t h = std::hash<int> {}(1);
        return h ^ (std::hash<PageLocation> {}(*location) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
};
