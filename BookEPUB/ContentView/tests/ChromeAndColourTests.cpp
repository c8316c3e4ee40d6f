#include "BookContentAdornmentState.h"
#include "BookPaginationEntity.h"
#include "ChromeStateController.h"
#include "DocumentPaginationEntity.h"
#include "PagePaginationEntity.h"
#include "ConstraintIdentifiers.h"
#include "HexColor.h"
#include "OsView.h"
#include "OsAccessibilitySettings.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<DocumentPaginationEntity> BookPaginationEntityPages(int64_t ordinal, int64_t pages)
{
    DocumentPaginationEntity::Properties p;
    p.ordinal = ordinal;
    p.pageSize = { 100, 100 };
    p.pageCount = pages;
    p.paginationComplete = true;
    for (int64_t i = 0; i < pages; ++i)
        p.pages.push_back(PagePaginationEntity::create(i, { DocumentEntityID(ordinal), OsRect { 100.0 * double(i), 0, 100, 100 } }));
    return DocumentPaginationEntity::create(std::move(p));
}

void chromeSpin()
{
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
}

}

TEST(ChromeStateController, HidesOnTheVirtualClock)
{
    OsVirtualClockScope clock;
    auto chrome = ChromeStateController::create();
    // Before the first document loaded nothing is scheduled.
    chrome->hideAfterDelay();
    EXPECT_FALSE(chrome->hasPendingHide());

    chrome->setEnabled(true);
    EXPECT_TRUE(chrome->hasPendingHide());
    clock.advance(1);
    chromeSpin();
    // A second request one second later moves the hide to 5.5 s after it.
    chrome->hideAfterDelay();
    clock.advance(5);
    chromeSpin();
    EXPECT_FALSE(chrome->hidden());
    clock.advance(0.6);
    chromeSpin();
    EXPECT_TRUE(chrome->hidden());

    // Hidden: toggle shows and schedules; visible: toggle hides at once.
    chrome->toggle();
    EXPECT_FALSE(chrome->hidden());
    EXPECT_TRUE(chrome->hasPendingHide());
    chrome->toggle();
    EXPECT_TRUE(chrome->hidden());

    // keepShowing holds the chrome until the next request.
    chrome->show();
    chrome->hideAfterDelay();
    chrome->keepShowing();
    clock.advance(10);
    chromeSpin();
    EXPECT_FALSE(chrome->hidden());
}

TEST(ChromeStateController, Refusals)
{
    OsVirtualClockScope clock;
    auto chrome = ChromeStateController::create();
    OsLogStore::clear();
    chrome->hide();
    EXPECT_FALSE(chrome->hidden());
    EXPECT_EQ(OsLogStore::find("Cannot hide chrome yet").size(), 1u);

    chrome->setEnabled(true);
    chrome->setUserInteracting(true);
    chrome->hide();
    EXPECT_FALSE(chrome->hidden());
    // Interaction over: the automatic hide is scheduled again.
    chrome->setUserInteracting(false);
    clock.advance(5.6);
    chromeSpin();
    EXPECT_TRUE(chrome->hidden());

    // Spoken navigation switched on while hidden: shown, and kept.
    OsAccessibilitySettings::setVoiceOverRunningForTesting(true);
    EXPECT_FALSE(chrome->hidden());
    clock.advance(6);
    chromeSpin();
    EXPECT_FALSE(chrome->hidden());
    OsAccessibilitySettings::setVoiceOverRunningForTesting(false);

    OsUserDefaults::standardUserDefaults()->setBool(true, "TestAutomationForceChromeVisible");
    auto forced = ChromeStateController::create();
    forced->setEnabled(true);
    forced->hide();
    EXPECT_FALSE(forced->hidden());
}

TEST(HexColor, ReadsAndWritesHexadecimalColours)
{
    struct Case {
        char const* text;
        OsColor color;
    };
    Case const cases[] = {
        { "#FF0000", { 1, 0, 0, 1 } },
        { " \n#00FF0080\n ", { 0, 1, 0, 128 / 255.0 } },
        { "FFF", { 0, 15 / 255.0, 1, 1 } },
        { "zzzzzzzz", { 0, 0, 0, 0 } },
        { "zz", { 0, 0, 0, 1 } },
        { "# 336699", { 0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1 } },
        { "##336699", { 0, 0, 0, 1 } },
        { "0x336699", { 0, 0, 0, 0 } }, // eight characters: read as RRGGBBAA
        { "-336699", { 0, 0, 0, 1 } },
        { "+336699", { 0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1 } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(OsColorFromHex(c.text), c.color) << c.text;

    auto packed = OsColorFromRGBAHex(int64_t(0x7F00000011223344));
    EXPECT_EQ(packed, (OsColor { 17 / 255.0, 34 / 255.0, 51 / 255.0, 68 / 255.0 }));
    EXPECT_EQ(OsColorFromRGB(255, 510, 0), (OsColor { 1, 2, 0, 1 }));

    EXPECT_EQ(OsColorToHex({ 1, 0.5, 0, 1 }), "FF8000");
    EXPECT_EQ(OsColorToHex({ 1, 0.5, 0, 0.5 }), "FF800080");
    EXPECT_EQ(OsColorHexFromComponents({ 0.5, 1 }), "");
    for (auto text : { "12AB9F", "12AB9F40" }) {
        auto color = OsColorFromHex(text);
        EXPECT_EQ(OsColorToHex(color), text);
    }
}

TEST(ContentModuleHelpers, ConstraintIdentifiers)
{
    auto parent = OsView::create({ 0, 0, 100, 100 });
    auto child = OsView::create({ 0, 0, 10, 10 });
    parent->addSubview(child);
    child->setAccessibilityIdentifier("a");
    auto named = withIdentifier(OsLayoutConstraint::constraintWithItem(child, OsLayoutAttribute::Leading, OsLayoutRelation::Equal, parent,
                                    OsLayoutAttribute::Trailing, 1, 0),
        "X.");
    EXPECT_EQ(named->identifier(), "X.a_trailing");
    auto alone = withIdentifier(OsLayoutConstraint::constraintWithItem(child, OsLayoutAttribute::Width, OsLayoutRelation::Equal, nullptr,
                                    OsLayoutAttribute::NotAnAttribute, 1, 10),
        "X.");
    EXPECT_EQ(alone->identifier(), "X.a_");
    auto unnamed = OsLayoutConstraint::constraintWithItem(child, OsLayoutAttribute::Top, OsLayoutRelation::Equal, parent, OsLayoutAttribute::Top, 1, 0);
    auto found = matchingIdentifier({ named, unnamed, alone }, "X.a");
    EXPECT_EQ(found, (std::vector { named, alone }));
}

TEST(ContentModuleHelpers, AdornmentState)
{
    auto book = BookPaginationEntity::create(true, 0, 1, { BookPaginationEntityPages(1, 3) }, {}, BookNavigationDirection::leftToRight, false, "k");
    BookContentAdornmentState state;
    EXPECT_TRUE(state.adornedPages(*book).empty());
    state.pageLocations = { PageLocation(1, 2), PageLocation(1, 7), PageLocation(4, 0), PageLocation(1, 0) };
    auto pages = state.adornedPages(*book);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]->pageOffset(), 2);
    EXPECT_EQ(pages[1]->pageOffset(), 0);

    auto other = state;
    other.peripheralLength = 38;
    EXPECT_FALSE(other == state);
    auto view = OsView::create();
    other = state;
    other.contentView = view;
    EXPECT_FALSE(other == state);
    view.reset();
    EXPECT_TRUE(other == state);
}
