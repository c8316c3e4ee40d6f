#include "EnabledStateProvider.h"

#include "OsImage.h"
#include "OsBundle.h"

#include <map>

namespace {

size_t gSkipSymbolLookups = 0;

// Asked once per name for the process's life, on the main thread.
bool skipSymbolIsAvailable(std::string const& name)
{
    static auto* cache = new std::map<std::string, bool>();
    auto found = cache->find(name);
    if (found != cache->end())
        return found->second;
    ++gSkipSymbolLookups;
    bool available = OsImage::systemImageNamed(name).has_value();
    cache->emplace(name, available);
    return available;
}

} // namespace

size_t skipButtonSymbolLookupCountForTesting()
{
    return gSkipSymbolLookups;
}

std::optional<std::string> skipButtonSymbolName(std::optional<AudiobookLocationMovement::Direction> direction, int64_t interval)
{
    if (!direction)
        return std::nullopt;
    std::optional<std::string> languageCode;
    auto languages = OsBundle::preferredLanguages();
    if (!languages.empty()) {
        // The language code leads a BCP 47 tag ("fr" of "fr-CA").
        auto code = languages.front().substr(0, languages.front().find_first_of("-_"));
        if (!code.empty())
            languageCode = code;
    }
    bool forward = *direction == AudiobookLocationMovement::Direction::forward;
    std::string base = forward ? "goforward" : "gobackward";
    std::string numbered = base + "." + std::to_string(interval);
    if (skipSymbolIsAvailable(numbered)) {
        std::string result = numbered;
        if (languageCode) {
            std::string localized = numbered + "." + *languageCode;
            if (skipSymbolIsAvailable(localized))
                result = localized;
        }
        return result;
    }
    return base + (forward ? ".plus" : ".minus");
}
