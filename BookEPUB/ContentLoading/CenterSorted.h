#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace CenterSortedDetail {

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

} // namespace CenterSortedDetail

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
        if (auto converted = CenterSortedDetail::exactly<Center>(value))
            placed.emplace_back(value, Wide(*converted) - Wide(center));
        else
            unplaced.push_back(value);
    }
    CenterSortedDetail::stableInsertionSort(placed,
        [](auto const& a, auto const& b) { return CenterSortedDetail::centerBefore(a.second, b.second); });
    std::vector<Value> result;
    result.reserve(placed.size() + unplaced.size());
    for (auto& entry : placed)
        result.push_back(std::move(entry.first));
    for (auto& value : unplaced)
        result.push_back(std::move(value));
    return result;
}

