#include "SupplementalContentButton.h"

#include <gtest/gtest.h>

TEST(SupplementalContentButton, LaysOutImageAndTitleByModeAndDirection)
{
    using B = SupplementalContentButton;
    struct Row {
        char const* name;
        OsFloat titleWidth;
        bool compact;
        bool rtl;
        OsFloat imageX, titleX, shownTitleWidth;
    } rows[] = {
        { "regular, left to right", 100, false, false, 16, 46, 100 },
        { "long title is cut", 300, false, false, 16, 46, 234 },
        { "compact", 100, true, false, 260, 16, 100 },
        { "regular, right to left", 100, false, true, 264, 154, 100 },
        { "compact, right to left", 100, true, true, 20, 184, 100 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto frames = B::layout({ 300, 48 }, { row.titleWidth, 20 }, { 20, 20 }, row.compact, row.rtl);
        EXPECT_EQ(frames.image.origin.x, row.imageX);
        EXPECT_EQ(frames.title.origin.x, row.titleX);
        EXPECT_EQ(frames.title.size.width, row.shownTitleWidth);
        EXPECT_EQ(frames.title.origin.y, 14);
    }
    EXPECT_EQ(B::intrinsicSize({ 100, 17 }, { 20, 20 }).height, 48);
    EXPECT_EQ(B::intrinsicSize({ 100, 40 }, { 20, 20 }).height, 50);
    EXPECT_EQ(B::intrinsicSize({ 100.2, 17 }, { 20, 20 }).width, 167);

    auto button = B::create({ 0, 0, 300, 48 });
    button->setButtonTitle("View PDF Content");
    button->setButtonImage(OsImage::systemImageNamed("book", 17));
    button->layoutSubviews();
    EXPECT_EQ(button->imageView()->frame().origin.x, 16);
    EXPECT_EQ(button->titleLabel()->numberOfLines(), 1);
    EXPECT_GT(button->titleLabel()->frame().origin.x, 16);
}
