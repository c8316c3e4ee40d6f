#include "OsValue.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(OsValueDescription, RealsAreShortestAndLeaveTheStreamAlone)
{
    std::ostringstream out;
    out << OsValue(0.1) << ' ' << OsValue(OsArray { 1.5, 1e300 }) << ' ' << 0.1234567890123;
    EXPECT_EQ(out.str(), "0.1 [1.5, 1e+300] 0.123457");
}
