#include "OsKeyboard.h"

#include <gtest/gtest.h>

TEST(OsKeyboard, RectanglesBoxAndUnboxAndOtherShapesAreNone)
{
    OsRect rect { 0, 500.5, 800, 334 };
    EXPECT_EQ(OsRectFromValue(OsValueWithRect(rect)), std::optional<OsRect>(rect));
    EXPECT_FALSE(OsRectFromValue(OsValue("0,0,1,1")));
    EXPECT_FALSE(OsRectFromValue(OsValue(OsArray { OsValue(1), OsValue(2) })));
    EXPECT_FALSE(OsRectFromValue(OsValue(OsArray { OsValue(OsArray { OsValue(1), OsValue("y") }), OsValue(OsArray { OsValue(1), OsValue(2) }) })));
    EXPECT_EQ(OsRectFromValue(OsValue(OsArray { OsValue(OsArray { OsValue(1), OsValue(2) }), OsValue(OsArray { OsValue(3), OsValue(4) }) })),
        std::optional<OsRect>(OsRect(1, 2, 3, 4)));
}
