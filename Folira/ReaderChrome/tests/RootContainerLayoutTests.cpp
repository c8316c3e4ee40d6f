#include "ChapterScrubbingState.h"
#include "RERootContainerLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using L = RERootContainerLayout;
using SC = OsDeclSizeClass;

TEST(RERootContainerLayout, HeaderSpacingAndMenuButtonInsets)
{
    EXPECT_EQ(L::headerTopSpacing(SC::Regular, SC::Regular), 24);
    EXPECT_EQ(L::headerTopSpacing(SC::Regular, SC::Compact), 18);
    EXPECT_EQ(L::headerTopSpacing(std::nullopt, SC::Regular), 18);

    struct Row {
        char const* name;
        L::SizeClass h, v;
        bool landscape;
        OsFloat bottom, right;
        OsEdgeInsets insets;
    };
    // Gutter 40, tap margin 22.
    for (auto const& row : {
             Row { "unknown size classes", std::nullopt, SC::Regular, false, 34, 0, {} },
             Row { "compact width, home indicator", SC::Compact, SC::Regular, false, 34, 0, { 0, 18, 2, 18 } },
             Row { "compact width, no indicator", SC::Compact, SC::Regular, false, 0, 0, { 0, 18, 0, 18 } },
             Row { "compact height", SC::Regular, SC::Compact, true, 21, 0, { 0, 0, 2, 0 } },
             Row { "regular", SC::Regular, SC::Regular, false, 20, 0, { 0, 2, 2, 2 } },
             Row { "landscape with a wide right safe area", SC::Compact, SC::Regular, true, 21, 47, { 0, 18, 2, 47 } },
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(L::menuButtonInsets(row.h, row.v, row.landscape, 40, 22, row.bottom, row.right), row.insets);
    }
}

TEST(RERootContainerLayout, ChapterScrubLayerAndChromeFlags)
{
    auto strip = ChapterScrubbingState::create(std::vector<int64_t> { 3 }, {}, nullptr);
    EXPECT_FALSE(L::isChapterScrubInProgress(false, ActionMenuState::preparingChapterScrubAnimation(strip), ScrubberState::idle));
    EXPECT_TRUE(L::isChapterScrubInProgress(true, ActionMenuState::animatingToPage(strip), ScrubberState::idle));
    EXPECT_TRUE(L::isChapterScrubInProgress(true, ActionMenuState::scrubbing(), ScrubberState::chapter(strip)));
    EXPECT_FALSE(L::isChapterScrubInProgress(true, ActionMenuState::scrubbing(), ScrubberState::page(4)));
    EXPECT_FALSE(L::isChapterScrubInProgress(true, ActionMenuState::open(), ScrubberState::chapter(strip)));

    EXPECT_EQ(L::rootButtonOpacity(false, false), 0);
    EXPECT_EQ(L::rootButtonOpacity(true, false), 1);
    EXPECT_EQ(L::rootButtonOpacity(false, true), 1);
    EXPECT_FALSE(L::showsInfoBarCloseAffordance(true, BEBookLayoutMode::paged));
    EXPECT_TRUE(L::showsInfoBarCloseAffordance(false, BEBookLayoutMode::paged));
    EXPECT_FALSE(L::showsInfoBarCloseAffordance(false, BEBookLayoutMode::verticalScroll));
    EXPECT_TRUE(L::hidesHistory(false, L::isChromeFullyFaded(true, true)));
    EXPECT_FALSE(L::hidesHistory(true, true));

    // History buttons: not with a header; the next one only while closed.
    bool previous = L::showsPrevious(false, true, false);
    EXPECT_TRUE(previous);
    EXPECT_FALSE(L::showsNext(previous, ActionMenuState::open()));
    EXPECT_TRUE(L::showsNext(previous, ActionMenuState::closed()));
    EXPECT_FALSE(L::showsPrevious(true, true, false));

    EXPECT_EQ(L::infoRowSideInset(BEBookLayoutMode::horizontalScroll, 40, { 0, 2, 2, 30 }, 22), 52);
    EXPECT_EQ(L::infoRowSideInset(BEBookLayoutMode::paged, 40, { 0, 2, 2, 30 }, 22), 40);
    EXPECT_EQ(L::infoBarAvailableWidth(300, 52), 196);
    EXPECT_EQ(L::infoBarAvailableWidth(80, 52), 0);

    EXPECT_EQ(L::scrollHeaderTopInset(false, 24, 47, 10), 0);
    EXPECT_EQ(L::scrollHeaderTopInset(true, 24, 47, 10), 10);
    EXPECT_EQ(L::scrollHeaderTopInset(false, 24, 20, 10), 4);

    OsRect frame { 10, 20, 300, 28 };
    EXPECT_FALSE(L::shouldStoreInfoBarFrame(frame, frame));
    EXPECT_TRUE(L::shouldStoreInfoBarFrame(frame, {}));
    EXPECT_FALSE(L::shouldStoreInfoBarFrame({ NAN, 0, 10, 10 }, {})) << "a frame that is not a number is never stored";
}
