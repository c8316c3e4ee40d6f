#include "CenterSorted.h"

#include <gtest/gtest.h>

#include <limits>

TEST(CenterSorted, OrdersAnyNumbersAroundACentre)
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
