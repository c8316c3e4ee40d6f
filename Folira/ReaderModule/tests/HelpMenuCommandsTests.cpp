#include "HelpMenuCommands.h"
#include "OsMenu.h"
#include "RDMenuController.h"

#include <gtest/gtest.h>

TEST(HelpMenuCommands, ThreeGroupsAtTheEndOfHelp)
{
    auto builder = OsMenuBuilder::mainMenuBuilder();
    auto before = builder.menuForIdentifier(OsMenuHelp)->children().size();
    customizeHelpMenu(builder);
    auto const& children = builder.menuForIdentifier(OsMenuHelp)->children();
    ASSERT_EQ(children.size(), before + 3);
    std::vector<std::vector<std::string>> groups;
    for (size_t index = before; index < children.size(); ++index) {
        auto group = std::dynamic_pointer_cast<OsMenu>(children[index]);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->options(), OsMenuOptionsDisplayInline);
        std::vector<std::string> actions;
        for (auto const& element : group->children())
            actions.push_back(std::dynamic_pointer_cast<OsCommand>(element)->action());
        groups.push_back(actions);
    }
    EXPECT_EQ(groups, (std::vector<std::vector<std::string>> { { "folira_reportAudioIssue:" }, { "folira_aboutKeyboardShortcuts:" },
                          { "folira_aboutPrivacy:", "folira_aboutTermsAndConditions:", "folira_aboutServicesAndSupport:" } }));
}

TEST(HelpMenuCommands, TheApplicationsMenuBarGetsThem)
{
    auto builder = OsMenuBuilder::mainMenuBuilder();
    auto before = builder.menuForIdentifier(OsMenuHelp)->children().size();
    RDMenuController::initWithAppLaunchCoordinator(nullptr, nullptr)->buildMenuWithBuilder(builder);
    EXPECT_EQ(builder.menuForIdentifier(OsMenuHelp)->children().size(), before + 3);
    EXPECT_TRUE(builder.commandForAction("folira_aboutKeyboardShortcuts:"));
}
