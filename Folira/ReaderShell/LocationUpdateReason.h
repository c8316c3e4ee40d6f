#pragma once

#include <string_view>

// Why the reader's current location changed; the log lines print the text
// form after "reason:".
enum class LocationUpdateReason { userInteraction, locationFulfillment, configurationChange };

inline std::string_view rawValue(LocationUpdateReason reason)
{
    switch (reason) {
    case LocationUpdateReason::userInteraction:
        return "userInteraction";
    case LocationUpdateReason::locationFulfillment:
        return "locationFulfillment";
    case LocationUpdateReason::configurationChange:
        return "configurationChange";
    }
    return "userInteraction";
}
