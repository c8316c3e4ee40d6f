#include "OsNavigationItem.h"
#include "ToolbarContent.h"

#include <gtest/gtest.h>

TEST(ToolbarContent, LeftButtonsTitleAndRightButtonsInThatOrderWhenPresent)
{
    auto titled = OsNavigationItem::create("Reading Now");
    auto content = toolbarContent(*titled);
    ASSERT_EQ(content.size(), 1u);
    EXPECT_EQ(std::get<MainToolbar::Title>(content[0]).text, "Reading Now");

    // An item that converts to no button still leaves the left marker.
    auto blank = OsBarButtonItem::create(std::nullopt);
    auto edit = OsBarButtonItem::create(std::string("Edit"));
    auto done = OsBarButtonItem::create(std::string("Done"));
    done->style = OsBarButtonItem::Style::Done;
    done->isEnabled = false;
    auto item = OsNavigationItem::create("");
    item->setLeftBarButtonItems(OsNavigationItem::Items { blank });
    item->setRightBarButtonItems(OsNavigationItem::Items { edit, blank, done });
    content = toolbarContent(*item);
    ASSERT_EQ(content.size(), 2u);
    EXPECT_TRUE(std::get<MainToolbar::LeftButtons>(content[0]).buttons.empty());
    auto const& right = std::get<MainToolbar::RightButtons>(content[1]).buttons;
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0].title, "Edit");
    EXPECT_EQ(right[1].type, MainToolbar::ButtonType::done);
    EXPECT_FALSE(right[1].isEnabled);

    // Nothing at all: no entries; empty lists count as none.
    auto empty = OsNavigationItem::create();
    empty->setLeftBarButtonItems(OsNavigationItem::Items {});
    EXPECT_TRUE(toolbarContent(*empty).empty());
}
