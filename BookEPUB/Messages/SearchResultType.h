#pragma once

#include "OsGeometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The CFI form of a search hit's location.
class BECFILocationProtocol {
public:
    virtual ~BECFILocationProtocol() = default;
    virtual std::optional<std::string> cfiString() const = 0;
    virtual std::optional<std::vector<OsRect>> selectionRects() const = 0;
};

// One hit of the in-book search, with its own location.
class BESearchResult {
public:
    virtual ~BESearchResult() = default;
    // The hit's location; none when it has no CFI form.
    virtual std::shared_ptr<BECFILocationProtocol> location() const = 0;
    virtual int64_t ordinal() const = 0;
    virtual int64_t pageOffset() const = 0;
};

// What the reader chose to reveal from the search screen.
struct SearchResultType {
    struct PageNumber { int64_t number { 0 }; };
    struct Href { std::string href; };
    struct CFI { std::string cfi; };
    std::variant<std::shared_ptr<BESearchResult>, PageNumber, Href, CFI> value;
};
