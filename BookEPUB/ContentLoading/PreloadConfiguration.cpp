#include "PreloadConfiguration.h"

#include "ContentLoading.h"

#include <algorithm>
#include <cstdlib>

PreloadConfiguration::PreloadConfiguration(PreloadStrategy strategy, CurrentContentLocation location)
    : preloadStrategy(strategy)
    , currentContentLocation(location)
{
    switch (strategy) {
    case PreloadStrategy::conservative:
        previousContentToLoad = 1;
        nextContentToLoad = 1;
        break;
    case PreloadStrategy::standard:
        previousContentToLoad = 1;
        nextContentToLoad = 2;
        break;
    case PreloadStrategy::aggressive:
        previousContentToLoad = 3;
        nextContentToLoad = 5;
        break;
    }
}

std::vector<std::shared_ptr<ContentLoading>> PreloadConfiguration::sorted(std::vector<std::shared_ptr<ContentLoading>> loaders,
    int64_t current) const
{
    bool leading = currentContentLocation == CurrentContentLocation::leading;
    int64_t visibleEnd = current + visibleContentCount;
    // A rank: documentless last; leading's visible window first.
    auto rank = [&](std::shared_ptr<ContentLoading> const& loader) {
        auto ordinal = loader ? loader->ordinal() : std::nullopt;
        if (!ordinal || !loader->document())
            return 2;
        if (leading && *ordinal >= current && *ordinal < visibleEnd)
            return 0;
        return 1;
    };
    std::stable_sort(loaders.begin(), loaders.end(), [&](auto const& a, auto const& b) {
        int rankA = rank(a);
        int rankB = rank(b);
        if (rankA != rankB)
            return rankA < rankB;
        if (rankA == 2)
            return false;
        int64_t ordinalA = *a->ordinal();
        int64_t ordinalB = *b->ordinal();
        if (rankA == 0)
            return ordinalA < ordinalB;
        int64_t distanceA = std::llabs(ordinalA - current);
        int64_t distanceB = std::llabs(ordinalB - current);
        if (distanceA != distanceB)
            return distanceA < distanceB;
        return ordinalA > ordinalB;
    });
    return loaders;
}
