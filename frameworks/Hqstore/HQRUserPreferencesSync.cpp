#include "HQRUserPreferencesSync.h"

#include "GZAppGroup.h"

#include "OsUserDefaults.h"

std::vector<std::string> const& HQRUserPreferencesSync::sharedPreferenceKeys()
{
    static auto* keys = new std::vector<std::string> { "RDReadingGoalsIncludePDFsUserDefaultsKey", "RDIncludeBookStoreResultsInSearch",
        "RDReadingGoalsDailyGoalMinutes", "RDReadingGoalsYearlyGoalBooks" };
    return *keys;
}

int64_t HQRUserPreferencesSync::copyChangedLocalPreferencesToGroupContainer()
{
    auto local = OsUserDefaults::standardUserDefaults();
    auto group = GZAppGroup::folira()->userDefaults();
    // Only what the user stored counts, not registered fall-backs.
    auto stored = local->persistentDomain();
    auto shared = group->persistentDomain();
    int64_t changed = 0;
    for (auto const& key : sharedPreferenceKeys()) {
        auto const* value = stored.find(key);
        auto const* current = shared.find(key);
        if ((!value && !current) || (value && current && *value == *current))
            continue;
        if (!value)
            group->removeObjectForKey(key);
        else
            group->setObject(*value, key);
        ++changed;
    }
    if (changed)
        group->synchronize();
    return changed;
}
