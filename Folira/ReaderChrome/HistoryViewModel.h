#pragma once

#include "OsUUID.h"

#include <string>

// One back or forward history button: the page name it shows and the
// history entry it returns to.
struct HistoryViewModel {
    std::string text;
    OsUUID uuid;
    bool operator==(HistoryViewModel const&) const = default;
};
