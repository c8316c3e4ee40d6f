#pragma once

#include "OsValue.h"

#include <optional>
#include <string>

// A home-screen quick action: a type that the application recognises, the
// texts shown, and the application's own information.
struct OsApplicationShortcutItem {
    std::string type;
    std::string localizedTitle;
    std::optional<std::string> localizedSubtitle;
    OsDictionary userInfo;

    bool operator==(OsApplicationShortcutItem const&) const = default;
};
