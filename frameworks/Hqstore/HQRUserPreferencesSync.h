#pragma once

#include <string>
#include <vector>

// Keeps the user preferences that the extensions read in the application
// group's defaults: the program changes them in its standard defaults.
class HQRUserPreferencesSync {
public:
    // The preferences shared with the extensions.
    static std::vector<std::string> const& sharedPreferenceKeys();
    // Copies every shared preference whose local value differs from the
    // group's (a preference removed locally is removed from the group too).
    // Answers how many changed.
    static int64_t copyChangedLocalPreferencesToGroupContainer();
};
