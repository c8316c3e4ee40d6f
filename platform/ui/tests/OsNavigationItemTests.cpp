#include "OsNavigationItem.h"

#include <gtest/gtest.h>

TEST(OsNavigationItem, KeepsTitleAndItemsAndTellsObserversOfEachChange)
{
    auto item = OsNavigationItem::create("Library");
    int changes = 0;
    auto token = item->addObserver([&](OsNavigationItem const&) { ++changes; });
    EXPECT_EQ(item->title(), "Library");
    EXPECT_FALSE(item->leftBarButtonItems());
    int pressed = 0;
    auto done = OsBarButtonItem::create(std::string("Done"), [&] { ++pressed; });
    item->setRightBarButtonItems(OsNavigationItem::Items { done });
    item->setTitle(std::nullopt);
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(item->rightBarButtonItems());
    EXPECT_TRUE((*item->rightBarButtonItems())[0]->perform());
    done->isEnabled = false;
    EXPECT_FALSE(done->perform());
    EXPECT_EQ(pressed, 1);
    item->removeObserver(token);
    item->setLeftBarButtonItems(OsNavigationItem::Items {});
    EXPECT_EQ(changes, 2);
}
