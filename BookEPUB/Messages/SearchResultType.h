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
    struct Range {
        int64_t location { 0 };
        int64_t length { 0 };
        bool operator==(Range const&) const = default;
    };
    virtual ~BESearchResult() = default;
    virtual std::string const& searchString() const { static std::string const none; return none; }
    // The match inside text, in UTF-16 units.
    virtual Range searchStringRange() const { return {}; }
    // The passage around the match.
    virtual std::string const& text() const { static std::string const none; return none; }
    // The hit's location; none when it has no CFI form.
    virtual std::shared_ptr<BECFILocationProtocol> location() const = 0;
    virtual int64_t ordinal() const = 0;
    // The page within the document, 0-based.
    virtual int64_t pageOffset() const = 0;
    // The printed page's name when the book has a page list.
    virtual std::string const& pageTitle() const { static std::string const none; return none; }
};

// What the reader chose to reveal from the search screen: a hit, a 1-based
// page number, the document at an href, or a CFI.
struct SearchResultType {
    struct PageNumber {
        int64_t number { 0 };
        bool operator==(PageNumber const&) const = default;
    };
    struct Href {
        std::string href;
        bool operator==(Href const&) const = default;
    };
    struct CFI {
        std::string cfi;
        bool operator==(CFI const&) const = default;
    };
    std::variant<std::shared_ptr<BESearchResult>, PageNumber, Href, CFI> value;
    bool operator==(SearchResultType const&) const = default;
};
