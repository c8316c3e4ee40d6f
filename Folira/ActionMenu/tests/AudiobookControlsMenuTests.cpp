#include "AudiobookControlsMenu.h"

#include <gtest/gtest.h>

namespace {
std::shared_ptr<OsKeyCommand> controlsKeyCommand(OsMenu& menu, std::string const& title)
{
    return std::dynamic_pointer_cast<OsKeyCommand>(menu.findElementWithTitle(title));
}
}

TEST(AudiobookControlsMenu, FollowsTheViewMenuWithItsSectionsAndShortcuts)
{
    auto builder = OsMenuBuilder::mainMenuBuilder();
    insertAudiobookControlsMenu(builder, "com.kestrane.Folira.controls");
    auto const& top = builder.root()->children();
    size_t view = 0, controls = 0;
    for (size_t i = 0; i < top.size(); ++i) {
        if (auto menu = std::dynamic_pointer_cast<OsMenu>(top[i])) {
            if (menu->identifier() == OsMenuView)
                view = i;
            if (menu->identifier() == "com.kestrane.Folira.controls")
                controls = i;
        }
    }
    EXPECT_EQ(controls, view + 1) << builder.root()->outline();
    auto menu = builder.menuForIdentifier("com.kestrane.Folira.controls");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Controls");
    ASSERT_EQ(menu->children().size(), 5u);

    auto pause = controlsKeyCommand(*menu, "Pause");
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->input(), " ");
    EXPECT_EQ(pause->modifierFlags(), OsKeyModifierNone);
    EXPECT_EQ(pause->action(), "folira_togglePlaying:");

    // Skips, tracks and chapter moves keep their physical arrows right to left.
    struct Row {
        char const* title;
        char const* arrow;
        OsKeyModifierFlags modifiers;
        bool mirrors;
    } rows[] = { { "Skip Forward", OsKeyInputRightArrow, OsKeyModifierCommand, false },
        { "Previous Track", OsKeyInputLeftArrow, OsKeyModifierCommand | OsKeyModifierShift, false },
        { "Next Chapter", OsKeyInputRightArrow, OsKeyModifierAlternate, false },
        { "End of Chapter", OsKeyInputDownArrow, OsKeyModifierAlternate, true },
        { "Increase Volume", OsKeyInputUpArrow, OsKeyModifierCommand, true } };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.title);
        auto command = controlsKeyCommand(*menu, row.title);
        ASSERT_TRUE(command);
        EXPECT_EQ(command->input(), row.arrow);
        EXPECT_EQ(command->modifierFlags(), row.modifiers);
        EXPECT_EQ(command->allowsAutomaticMirroring(), row.mirrors);
        EXPECT_TRUE(command->matches(OsKey::forInput(row.arrow, row.modifiers), true));
    }

    // The sleep timer keeps "Off" and "When current chapter ends" apart.
    auto sleep = std::dynamic_pointer_cast<OsMenu>(menu->findElementWithTitle("Sleep Timer"));
    ASSERT_TRUE(sleep);
    ASSERT_EQ(sleep->children().size(), 2u);
    auto first = std::dynamic_pointer_cast<OsMenu>(sleep->children()[0]);
    auto second = std::dynamic_pointer_cast<OsMenu>(sleep->children()[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->children().size(), 2u);
    EXPECT_EQ(second->children().size(), 6u);
    EXPECT_TRUE(first->options() & OsMenuOptionsDisplayInline);
    auto speed = std::dynamic_pointer_cast<OsCommand>(menu->findElementWithTitle("1.75x"));
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->action(), "folira_setPlaybackSpeed175Percent:");
    auto back = controlsKeyCommand(*menu, "Back");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->input(), "[");
}
