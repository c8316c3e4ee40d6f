#include "PreloadConfiguration.h"

#include "ContentLoader.h"

char const* PreloadStrategyName(PreloadStrategy strategy)
{
    switch (strategy) {
    case PreloadStrategy::conservative: return "conservative";
    case PreloadStrategy::standard: return "standard";
    case PreloadStrategy::aggressive: return "aggressive";
    }
    return "standard";
}

std::optional<PreloadStrategy> PreloadStrategyFromName(std::string_view name)
{
    for (auto strategy : { PreloadStrategy::conservative, PreloadStrategy::standard, PreloadStrategy::aggressive })
        if (name == PreloadStrategyName(strategy))
            return strategy;
    return std::nullopt;
}

char const* CurrentContentLocationName(CurrentContentLocation location)
{
    return location == CurrentContentLocation::center ? "center" : "leading";
}

std::optional<CurrentContentLocation> CurrentContentLocationFromName(std::string_view name)
{
    for (auto location : { CurrentContentLocation::center, CurrentContentLocation::leading })
        if (name == CurrentContentLocationName(location))
            return location;
    return std::nullopt;
}

PreloadConfiguration::PreloadConfiguration(PreloadStrategy strategy, CurrentContentLocation location)
    : m_preloadStrategy(strategy)
    , m_currentContentLocation(location)
{
    switch (strategy) {
    case PreloadStrategy::conservative:
        m_previousContentToLoad = 1;
        m_nextContentToLoad = 1;
        break;
    case PreloadStrategy::standard:
        m_previousContentToLoad = 1;
        m_nextContentToLoad = 2;
        break;
    case PreloadStrategy::aggressive:
        m_previousContentToLoad = 3;
        m_nextContentToLoad = 5;
        break;
    }
}

bool PreloadConfiguration::offsetBefore(int64_t a, int64_t b) const
{
    if (m_currentContentLocation == CurrentContentLocation::center)
        return PreloadConfigurationDetail::centerBefore(a, b);
    bool aShown = a >= 0 && a < m_visibleContentCount;
    bool bShown = b >= 0 && b < m_visibleContentCount;
    if (aShown != bShown)
        return aShown;
    if (aShown)
        return a < b;
    return PreloadConfigurationDetail::centerBefore(a, b);
}

std::vector<std::shared_ptr<ContentLoader>> PreloadConfiguration::sorted(std::vector<std::shared_ptr<ContentLoader>> loaders,
    int64_t currentDocumentOrdinal) const
{
    return sortedByOrdinal(std::move(loaders), currentDocumentOrdinal,
        [](std::shared_ptr<ContentLoader> const& loader) { return loader ? loader->ordinal() : std::nullopt; });
}
