#include "PreloadConfiguration.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

std::vector<int64_t> plSort(PreloadConfiguration const& configuration, std::vector<std::optional<int64_t>> ordinals, int64_t current)
{
    auto sorted = configuration.sortedByOrdinal(std::move(ordinals), current, [](std::optional<int64_t> o) { return o; });
    std::vector<int64_t> out;
    for (auto const& o : sorted)
        out.push_back(o.value_or(-1));
    return out;
}

} // namespace

TEST(PreloadConfiguration, StrategiesGiveTheLoaderCounts)
{
    struct Row { PreloadStrategy strategy; int64_t previous, next, total; };
    Row const rows[] = { { PreloadStrategy::conservative, 1, 1, 3 }, { PreloadStrategy::standard, 1, 2, 4 }, { PreloadStrategy::aggressive, 3, 5, 9 } };
    for (auto const& row : rows) {
        PreloadConfiguration configuration(row.strategy, CurrentContentLocation::leading);
        EXPECT_EQ(configuration.previousContentToLoad(), row.previous);
        EXPECT_EQ(configuration.nextContentToLoad(), row.next);
        EXPECT_EQ(configuration.totalControllerCount(), row.total);
        EXPECT_EQ(PreloadStrategyFromName(PreloadStrategyName(row.strategy)), row.strategy);
    }
    PreloadConfiguration aggressive(PreloadStrategy::aggressive, CurrentContentLocation::center);
    aggressive.setVisibleContentCount(2);
    EXPECT_EQ(aggressive.totalControllerCount(), 10);
    aggressive.setVisibleContentCount(-3);
    EXPECT_EQ(aggressive.visibleContentCount(), 0);
    EXPECT_FALSE(PreloadStrategyFromName("Standard"));
    EXPECT_FALSE(CurrentContentLocationFromName("middle"));
    EXPECT_EQ(CurrentContentLocationFromName("leading"), CurrentContentLocation::leading);
}

TEST(PreloadConfiguration, LoadersAreOrderedNearestFirstAroundTheShownDocuments)
{
    PreloadConfiguration center(PreloadStrategy::standard, CurrentContentLocation::center);
    EXPECT_EQ(plSort(center, { 3, 4, 5, 6, 7, 8 }, 5), (std::vector<int64_t> { 5, 6, 4, 7, 3, 8 }));

    PreloadConfiguration leading(PreloadStrategy::standard, CurrentContentLocation::leading);
    leading.setVisibleContentCount(3);
    EXPECT_EQ(plSort(leading, { 2, 3, 4, 5, 6, 7, 8 }, 5), (std::vector<int64_t> { 5, 6, 7, 4, 3, 8, 2 }));
    leading.setVisibleContentCount(0);
    EXPECT_EQ(plSort(leading, { 2, 3, 4, 5, 6, 7, 8 }, 5), (std::vector<int64_t> { 5, 6, 4, 7, 3, 8, 2 }));

    // Loaders without a document cannot be placed: they follow, in their own
    // order, whatever else is in the list (a comparator that answers false
    // both ways for them is no order the standard sorts accept).
    EXPECT_EQ(plSort(center, { std::nullopt, 8, std::nullopt, 5, 4 }, 5), (std::vector<int64_t> { 5, 4, 8, -1, -1 }));
    EXPECT_TRUE(plSort(center, {}, 5).empty());
    EXPECT_TRUE(center.sorted({}, 5).empty());
}

TEST(PreloadConfiguration, CenterSortedOrdersAnyNumbersAroundACentre)
{
    EXPECT_EQ(centerSorted(std::vector<int> { 1, 2, 3, 4 }, int64_t(2)), (std::vector<int> { 2, 3, 1, 4 }));
    // Values the centre's type cannot hold exactly are not ordered: they come
    // last, in their own order.
    std::vector<uint64_t> big { std::numeric_limits<uint64_t>::max(), 7, 3 };
    EXPECT_EQ(centerSorted(big, int64_t(4)), (std::vector<uint64_t> { 3, 7, std::numeric_limits<uint64_t>::max() }));
    std::vector<double> reals { 2.5, 1.0, std::nan(""), 3.0 };
    auto sorted = centerSorted(reals, int64_t(2));
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0], 3.0);
    EXPECT_EQ(sorted[1], 1.0);
    EXPECT_EQ(sorted[2], 2.5);
    EXPECT_TRUE(std::isnan(sorted[3]));
    // Far ends of the range do not overflow.
    std::vector<int64_t> ends { std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 0 };
    EXPECT_EQ(centerSorted(ends, std::numeric_limits<int64_t>::max()),
        (std::vector<int64_t> { std::numeric_limits<int64_t>::max(), 0, std::numeric_limits<int64_t>::min() }));
}
