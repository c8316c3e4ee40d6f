#include "OsSceneConnectionOptions.h"

#include "OsUserActivity.h"

std::string OsSceneConnectionOptions::description() const
{
    std::string text = "<OsSceneConnectionOptions";
    if (!urlContexts.empty()) {
        text += " urlContexts=[";
        for (size_t i = 0; i < urlContexts.size(); ++i)
            text += (i ? ", " : "") + urlContexts[i].url.absoluteString();
        text += "]";
    }
    if (!userActivities.empty()) {
        text += " userActivities=[";
        for (size_t i = 0; i < userActivities.size(); ++i)
            text += (i ? ", " : "") + (userActivities[i] ? userActivities[i]->activityType() : std::string("null"));
        text += "]";
    }
    if (shortcutItem)
        text += " shortcutItem=" + shortcutItem->type;
    if (sourceApplication)
        text += " sourceApplication=" + *sourceApplication;
    return text + ">";
}
