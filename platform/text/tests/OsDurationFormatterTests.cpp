#include "OsDurationFormatter.h"

#include <gtest/gtest.h>

TEST(OsDurationFormatter, UnitsStylesAndLimits)
{
    OsDurationFormatter hours;
    hours.allowedUnits = OsDurationFormatter::Hours | OsDurationFormatter::Minutes;
    hours.maximumUnitCount = 2;
    auto full = hours.stringFromTimeInterval(3725);
    ASSERT_TRUE(full);
    EXPECT_NE(full->find('1'), std::string::npos);
    EXPECT_NE(full->find("hour"), std::string::npos) << *full;
    EXPECT_NE(full->find("2 minutes"), std::string::npos) << *full;
    hours.unitsStyle = OsDurationFormatter::UnitsStyle::Short;
    auto brief = hours.stringFromTimeInterval(3725);
    ASSERT_TRUE(brief);
    EXPECT_LT(brief->size(), full->size()) << *brief;
    EXPECT_EQ(hours.stringFromTimeInterval(-1), std::nullopt);
    EXPECT_EQ(hours.stringFromTimeInterval(NAN), std::nullopt);

    OsDurationFormatter seconds;
    seconds.allowedUnits = OsDurationFormatter::Seconds;
    EXPECT_EQ(seconds.stringFromTimeInterval(45), "45 seconds");
    OsDurationFormatter minutes;
    minutes.allowedUnits = OsDurationFormatter::Hours | OsDurationFormatter::Minutes;
    EXPECT_EQ(minutes.stringFromTimeInterval(600), "10 minutes") << "a leading zero unit is dropped";
    EXPECT_EQ(minutes.stringFromTimeInterval(7200), "2 hours") << "a trailing zero unit is dropped";
}
