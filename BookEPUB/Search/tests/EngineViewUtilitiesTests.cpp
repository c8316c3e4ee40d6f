#include "EngineViewUtilities.h"
#include "OsEvent.h"
#include "OsTapGestureRecognizer.h"

#include <gtest/gtest.h>

TEST(EngineViewUtilities, InsetsFollowTheWritingDirectionAndTouchTypesAreRestricted)
{
    OsEdgeInsets insets { 1, 2, 3, 4 };
    EXPECT_EQ(EdgeInsets(insets, false), (EdgeInsets(OsEdgeInsets { 1, 2, 3, 4 }, false)));
    EdgeInsets ltr(insets, false), rtl(insets, true);
    EXPECT_EQ(ltr.leading, 2);
    EXPECT_EQ(ltr.trailing, 4);
    EXPECT_EQ(rtl.leading, 4);
    EXPECT_EQ(rtl.trailing, 2);
    EXPECT_EQ(rtl.top, 1);
    EXPECT_EQ(rtl.bottom, 3);

    auto recognizer = OsTapGestureRecognizer::create({});
    restrictTouchTypes(*recognizer, { 2 });
    EXPECT_EQ(recognizer->allowedTouchTypes(), std::vector<OsTouchType> { OsTouchType::Stylus });

    EXPECT_EQ(textMultiTapRecognizerClass(), std::nullopt);
    EXPECT_EQ(variableDelayLoupeGestureClass(), std::nullopt);
    EXPECT_EQ(textLongPressGestureRecognizerClass(), std::optional<std::string>("OsLongPressGestureRecognizer"));
}
