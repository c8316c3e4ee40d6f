#pragma once

#include "OsValue.h"
#include "OsUUID.h"
#include "PageLocation.h"

#include <string>
#include <variant>
#include <vector>

// A point of the reader's navigation history: where the reader was (a CFI,
// or a page when no CFI was known) and when.
struct HistoryEntity {
    OsUUID uuid;
    std::variant<std::string, PageLocation> location;
    OsDate dateCreated;

    std::string const* cfi() const { return std::get_if<std::string>(&location); }
    std::string description() const;
};

// The navigation history of the open book, in history order.
class NavigationHistoryProviding {
public:
    virtual ~NavigationHistoryProviding() = default;
    virtual std::vector<HistoryEntity> historyList() const = 0;
};
