#include "ReaderEngineSmallPieces.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(ReaderEngineSmallPieces, WordsRectanglesAndEdgeTaps)
{
    EXPECT_TRUE(stringWords("").empty());
    EXPECT_TRUE(stringWords(" , ; !").empty());
    EXPECT_EQ(stringWords("Hello, world"), (std::vector<std::string> { "Hello", "world" }));
    EXPECT_EQ(stringWords("naïve café 42"), (std::vector<std::string> { "naïve", "café", "42" }));

    OsDictionary rect { { "top", OsValue(10) }, { "left", OsValue(2.5) }, { "width", OsValue(100) }, { "height", OsValue(20) } };
    EXPECT_EQ(rectFromPageScriptDictionary(&rect), (OsRect { 2.5, 10, 100, 20 }));
    EXPECT_FALSE(rectFromPageScriptDictionary(nullptr));
    struct { char const* key; OsValue value; } const broken[] = {
        { "height", OsValue() }, { "width", OsValue("100") }, { "top", OsValue(std::numeric_limits<double>::quiet_NaN()) },
        { "left", OsValue(std::numeric_limits<double>::infinity()) }, { "width", OsValue(-1) },
    };
    for (auto const& row : broken) {
        auto changed = rect;
        if (row.value.isNull())
            changed.remove(row.key);
        else
            changed.set(row.key, row.value);
        EXPECT_FALSE(rectFromPageScriptDictionary(&changed)) << row.key << " " << row.value.debugDescription();
    }

    struct { bool rtl; double x; bool debug; EdgeTapLocation expected; } const taps[] = {
        { false, 290, false, EdgeTapLocation::leading }, { false, 300, false, EdgeTapLocation::trailing },
        { false, 500, false, EdgeTapLocation::trailing }, { true, 500, false, EdgeTapLocation::trailing },
        { true, 800, false, EdgeTapLocation::leading }, { false, 500, true, EdgeTapLocation::none },
        { false, 25, true, EdgeTapLocation::leading }, { true, 25, true, EdgeTapLocation::trailing },
        { true, 975, true, EdgeTapLocation::leading },
    };
    for (auto const& tap : taps)
        EXPECT_EQ(edgeTapLocation(tap.rtl, tap.x, 1000, 20, 10, tap.debug), tap.expected) << tap.x << (tap.rtl ? " rtl" : "");
    EXPECT_EQ(PageFooterLabelMinWidth, 54.0);
    EXPECT_EQ(PageFooterLabelMinHeight, 28.0);
}
