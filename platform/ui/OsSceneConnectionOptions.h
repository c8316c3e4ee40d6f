#pragma once

#include "OsApplicationShortcutItem.h"
#include "OsOpenURLContext.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsUserActivity;

// Why a scene is being connected: URLs to open, user activities to
// continue, a quick action, and who asked.
struct OsSceneConnectionOptions {
    std::vector<OsOpenURLContext> urlContexts;
    std::optional<std::string> sourceApplication;
    std::optional<std::string> handoffUserActivityType;
    std::vector<std::shared_ptr<OsUserActivity>> userActivities;
    std::optional<OsApplicationShortcutItem> shortcutItem;

    bool isEmpty() const { return urlContexts.empty() && userActivities.empty() && !shortcutItem && !handoffUserActivityType; }
    // A short text for logs.
    std::string description() const;
};
