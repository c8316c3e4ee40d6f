#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class ContentLoader;

enum class PreloadStrategy { conservative, standard, aggressive };
char const* PreloadStrategyName(PreloadStrategy);
std::optional<PreloadStrategy> PreloadStrategyFromName(std::string_view);

// Where the current document sits among the shown ones: in the middle of the
// loaded documents (continuous scrolling) or first of the shown ones (pages).
enum class CurrentContentLocation { center, leading };
char const* CurrentContentLocationName(CurrentContentLocation);
std::optional<CurrentContentLocation> CurrentContentLocationFromName(std::string_view);

namespace PreloadConfigurationDetail {

// The centre rule on signed offsets: nearer first; at equal distance the
// document after the current one first.
template<class Offset> bool centerBefore(Offset a, Offset b)
{
    Offset da = a < 0 ? -a : a;
    Offset db = b < 0 ? -b : b;
    return da < db || (da == db && a > b);
}

// A stable insertion sort: the orders here are not strict weak orders once
// items that cannot be placed are involved, which the standard sorts do not
// allow; such items are set apart beforehand and follow in their own order.
template<class T, class Before> void stableInsertionSort(std::vector<T>& items, Before before)
{
    for (size_t i = 1; i < items.size(); ++i) {
        for (size_t j = i; j > 0 && before(items[j], items[j - 1]); --j)
            std::swap(items[j], items[j - 1]);
    }
}

// The element as the centre's type, when it is exactly representable there.
template<class Center, class Value> std::optional<Center> exactly(Value value)
{
    if constexpr (std::is_integral_v<Center> && std::is_integral_v<Value>) {
        if (!std::in_range<Center>(value))
            return std::nullopt;
        return Center(value);
    } else if constexpr (std::is_integral_v<Center>) {
        long double v = (long double)value;
        if (!std::isfinite(v) || std::trunc(v) != v || v < (long double)std::numeric_limits<Center>::min()
            || v > (long double)std::numeric_limits<Center>::max())
            return std::nullopt;
        return Center(v);
    } else {
        if constexpr (std::is_floating_point_v<Value>)
            if (std::isnan(value))
                return std::nullopt;
        return Center(value);
    }
}

} // namespace PreloadConfigurationDetail

// The elements nearest the centre first (at equal distance the greater one
// first). Elements that cannot be expressed in the centre's type are not
// ordered against the others and come last, in their own order.
template<class Range, class Center>
    requires std::is_arithmetic_v<Center> && std::is_signed_v<Center>
auto centerSorted(Range const& values, Center center)
{
    using Value = std::decay_t<decltype(*std::begin(values))>;
    using Wide = std::conditional_t<std::is_integral_v<Center>, __int128, long double>;
    std::vector<std::pair<Value, Wide>> placed;
    std::vector<Value> unplaced;
    for (auto const& value : values) {
        if (auto converted = PreloadConfigurationDetail::exactly<Center>(value))
            placed.emplace_back(value, Wide(*converted) - Wide(center));
        else
            unplaced.push_back(value);
    }
    PreloadConfigurationDetail::stableInsertionSort(placed,
        [](auto const& a, auto const& b) { return PreloadConfigurationDetail::centerBefore(a.second, b.second); });
    std::vector<Value> result;
    result.reserve(placed.size() + unplaced.size());
    for (auto& entry : placed)
        result.push_back(std::move(entry.first));
    for (auto& value : unplaced)
        result.push_back(std::move(value));
    return result;
}

// How many content loaders the layout controller keeps, and in which order
// existing loaders are matched to the documents around the current one.
struct PreloadConfiguration {
    PreloadConfiguration(PreloadStrategy, CurrentContentLocation);

    int64_t previousContentToLoad() const { return m_previousContentToLoad; }
    int64_t nextContentToLoad() const { return m_nextContentToLoad; }
    int64_t visibleContentCount() const { return m_visibleContentCount; }
    // Never negative: a negative count is taken as none.
    void setVisibleContentCount(int64_t count) { m_visibleContentCount = std::max<int64_t>(0, count); }
    PreloadStrategy preloadStrategy() const { return m_preloadStrategy; }
    CurrentContentLocation currentContentLocation() const { return m_currentContentLocation; }
    void setCurrentContentLocation(CurrentContentLocation location) { m_currentContentLocation = location; }
    int64_t totalControllerCount() const { return m_previousContentToLoad + m_visibleContentCount + m_nextContentToLoad; }

    // Whether the document at offset `a` from the current one matters more
    // than the one at offset `b`.
    bool offsetBefore(int64_t a, int64_t b) const;

    // Items whose documents matter most first; items without a document
    // (ordinalOf gives none) follow in their own order, free for reuse.
    template<class T, class OrdinalOf> std::vector<T> sortedByOrdinal(std::vector<T> items, int64_t current, OrdinalOf ordinalOf) const
    {
        std::vector<std::pair<T, int64_t>> placed;
        std::vector<T> free;
        for (auto& item : items) {
            if (std::optional<int64_t> ordinal = ordinalOf(item))
                placed.emplace_back(std::move(item), *ordinal - current);
            else
                free.push_back(std::move(item));
        }
        PreloadConfigurationDetail::stableInsertionSort(placed, [this](auto const& a, auto const& b) { return offsetBefore(a.second, b.second); });
        std::vector<T> result;
        result.reserve(placed.size() + free.size());
        for (auto& entry : placed)
            result.push_back(std::move(entry.first));
        for (auto& item : free)
            result.push_back(std::move(item));
        return result;
    }

    std::vector<std::shared_ptr<ContentLoader>> sorted(std::vector<std::shared_ptr<ContentLoader>> loaders, int64_t currentDocumentOrdinal) const;

private:
    int64_t m_previousContentToLoad { 0 };
    int64_t m_nextContentToLoad { 0 };
    int64_t m_visibleContentCount { 1 };
    PreloadStrategy m_preloadStrategy;
    CurrentContentLocation m_currentContentLocation;
};
