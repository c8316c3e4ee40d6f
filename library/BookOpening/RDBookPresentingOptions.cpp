#include "RDBookPresentingOptions.h"

#include <array>
#include <utility>

bool RDBookPresentingOptionBool(OsDictionary const& options, char const* key, bool fallback)
{
    auto const* value = options.find(key);
    if (!value || value->isNull())
        return fallback;
    return value->boolValue(fallback);
}

std::string RDBookPresentingOptionString(OsDictionary const& options, char const* key)
{
    auto const* value = options.find(key);
    return value && value->isString() ? value->stringValue() : std::string();
}

OsDictionary RDBookPresentingOptionsWithJSKeysRenamed(std::optional<OsDictionary> const& options)
{
    static constexpr std::array<std::pair<char const*, char const*>, 3> renamed { {
        { "entryID", RDBookPresentingAnimateFromUid },
        { "animateFromRefId", RDBookPresentingAnimateFromRefId },
        { "animateFromRefInstance", RDBookPresentingAnimateFromRefInstance },
    } };
    OsDictionary result;
    if (!options)
        return result;
    for (auto const& [scriptKey, programKey] : renamed) {
        // A value already under the program's key counts only when the script
        // did not send the script key; either way it must be a string.
        OsValue const* value = options->find(scriptKey);
        if (!value)
            value = options->find(programKey);
        if (value && value->isString())
            result.set(programKey, *value);
    }
    return result;
}
