#include "ActionMenuTestSupport.h"
#include "ChromeStyle.h"
#include "OsDeclDriver.h"
#include "OsDeclNodes.h"
#include "REActionMenuRowView.h"

#include <gtest/gtest.h>

TEST(REActionMenuRowView, TapsRunTheItemWithTheMenusHandlerAndHiddenRowsKeepTheirPlace)
{
    auto style = ChromeStyle::create();
    auto handler = std::make_shared<RecordingActionHandler>();
    bool hidden = false;
    std::vector<bool> handed;
    MenuItemWithAccessory item;
    item.title = "Bookmarks & Highlights";
    item.type = AccessoryType::text;
    item.accessory = "3";
    item.accessibilityIdentifier = "BookmarksRow";
    item.action = [&](std::shared_ptr<ActionMenuHandler> const& h) {
        handed.push_back(bool(h));
        if (h)
            h->showBookmarks();
    };
    REActionMenuRowView row;
    row.item = item;
    row.width = 280;
    row.height = 48;
    row.actionHandler = handler;
    row.hidden = { [&] { return hidden; }, [&](bool v) { hidden = v; } };
    OsDeclDriver driver(OsDeclGraph::create(OsDeclView(std::make_shared<REActionMenuRowView const>(row)).environmentObject(style)), { 400, 200 });
    auto frame = driver.frame("BookmarksRow");
    ASSERT_TRUE(frame) << driver.dump();
    EXPECT_EQ(frame->size.width, 280);
    EXPECT_GE(frame->size.height, 48);
    EXPECT_TRUE(driver.find("3"));
    EXPECT_TRUE(driver.tap("Bookmarks & Highlights"));
    EXPECT_EQ(handler->calls, (std::vector<std::string> { "bookmarks" }));

    handler.reset();
    hidden = true;
    OsDeclDriver gone(OsDeclGraph::create(OsDeclView(std::make_shared<REActionMenuRowView const>(row)).environmentObject(style)), { 400, 200 });
    EXPECT_EQ(gone.frame("BookmarksRow")->size.width, 280) << "a hidden row keeps its place";
    EXPECT_TRUE(gone.tap("Bookmarks & Highlights"));
    EXPECT_EQ(handed, (std::vector<bool> { true, false })) << "a handler that went away is handed over as none";
}

TEST(REActionMenuButtonStyle, PressScalesAndHoverGrowth)
{
    EXPECT_EQ(REActionMenuButtonStyle::scale(false, false), 0.99);
    EXPECT_EQ(REActionMenuButtonStyle::scale(true, false), 0.96);
    EXPECT_EQ(REActionMenuButtonStyle::scale(true, true), 1.0);
    EXPECT_DOUBLE_EQ(HoverActionMenuItem::hoverScale(280), 288.0 / 280);
    EXPECT_EQ(REActionMenuButtonStyle::scaledAccessoryWidth(OsContentSizeCategory::Large), 44);
    EXPECT_GT(REActionMenuButtonStyle::scaledAccessoryWidth(OsContentSizeCategory::ExtraExtraExtraLarge), 44);
}

#include "MenuBookmarkItem.h"

TEST(MenuBookmarkItem, PressAsksTheHandlerAndTheAccessibilityActionFlipsAtOnce)
{
    auto style = ChromeStyle::create();
    auto handler = std::make_shared<RecordingActionHandler>();
    bool bookmarked = false;
    MenuBookmarkItem item;
    item.bookmarked = { [&] { return bookmarked; }, [&](bool v) { bookmarked = v; } };
    item.width = 44;
    item.height = 44;
    item.handler = handler;
    auto view = OsDeclView(std::make_shared<MenuBookmarkItem const>(item)).environmentObject(style);
    OsDeclDriver driver(OsDeclGraph::create(view), { 200, 200 });
    ASSERT_TRUE(driver.find("Bookmark")) << driver.dump();
    EXPECT_TRUE(driver.dump().find("\"bookmark\"") != std::string::npos) << driver.dump();
    EXPECT_TRUE(driver.tap("Bookmark"));
    EXPECT_EQ(handler->calls, (std::vector<std::string> { "bookmark" }));
    EXPECT_FALSE(bookmarked) << "the state, not the button, changes the binding";

    EXPECT_TRUE(driver.performAccessibilityAction("Bookmark", "default"));
    EXPECT_TRUE(bookmarked);
    EXPECT_EQ(handler->calls.size(), 2u);
    OsDeclDriver redrawn(OsDeclGraph::create(OsDeclView(std::make_shared<MenuBookmarkItem const>(item)).environmentObject(style)), { 200, 200 });
    EXPECT_TRUE(redrawn.dump().find("bookmark.fill") != std::string::npos) << redrawn.dump();
}
