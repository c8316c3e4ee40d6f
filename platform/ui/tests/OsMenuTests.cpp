#include "OsContextMenuInteraction.h"
#include "OsEventDriver.h"
#include "OsRunLoop.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsMenuTestsDetail {
class BookMenus : public OsContextMenuInteractionDelegate {
public:
    std::vector<std::string> log;
    std::shared_ptr<OsContextMenuConfiguration> contextMenuInteractionConfigurationForMenuAtLocation(OsContextMenuInteraction&, OsPoint location) override
    {
        if (location.y > 100)
            return nullptr; // only the cover has a menu
        return OsContextMenuConfiguration::create("book", [this](auto const&) {
            OsMenuBuilder builder(OsMenu::create({}, {}, "com.kestrane.Folira.ContextMenu", 0, {
                OsMenu::create({}, {}, "com.kestrane.Folira.ContextMenu.Share", OsMenuOptionsDisplayInline, {
                    OsAction::create("Share", "square.and.arrow.up", "share", [this](OsAction&) { log.push_back("share"); }),
                }),
            }));
            builder.insertSiblingMenuBeforeMenuForIdentifier(OsMenu::create({}, {}, "com.kestrane.Folira.ContextMenu.Reading", OsMenuOptionsDisplayInline, {
                OsCommand::create("Mark as Finished", "checkmark", "folira_markFinished:"),
                OsCommand::create("Remove", "trash", "remove:"),
            }), "com.kestrane.Folira.ContextMenu.Share");
            return builder.root();
        });
    }
    void contextMenuInteractionWillDisplayMenuForConfiguration(OsContextMenuInteraction&, OsContextMenuConfiguration& configuration) override { log.push_back("display " + configuration.identifier()); }
    void contextMenuInteractionWillEndForConfiguration(OsContextMenuInteraction&, OsContextMenuConfiguration& configuration) override { log.push_back("end " + configuration.identifier()); }
};

class ShelfController : public OsViewController {
public:
    static std::shared_ptr<ShelfController> create() { return std::shared_ptr<ShelfController>(new ShelfController); }
    void validateCommand(OsCommand& command) override
    {
        if (command.action() == "folira_markFinished:")
            command.setState(OsMenuElementState::On);
    }
    int finished = 0;

private:
    ShelfController()
    {
        registerAction("folira_markFinished:", [this](auto const&) { ++finished; });
    }
};
} // namespace OsMenuTestsDetail

using namespace OsMenuTestsDetail;

TEST(OsMenu, LongPressOpensAContextMenuBuiltWithTheMenuBuilder)
{
    OsVirtualClockScope clock;
    auto window = OsWindow::create(OsRect(0, 0, 400, 400));
    auto controller = ShelfController::create();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    auto cover = OsView::create(OsRect(0, 0, 200, 300));
    controller->view()->addSubview(cover);
    auto menus = std::make_shared<BookMenus>();
    auto interaction = OsContextMenuInteraction::create(menus);
    cover->addInteraction(interaction);

    OsEventDriver driver(window);
    auto touch = driver.touchDown({ 50, 50 });
    clock.advance(0.3);
    ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; }));
    EXPECT_FALSE(interaction->presentedMenu()) << "not before the long-press duration";
    clock.advance(0.3);
    ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; }));
    ASSERT_TRUE(interaction->presentedMenu());
    driver.touchUp(touch);
    EXPECT_EQ(OsContextMenuInteraction::presentedInteraction(), interaction);
    EXPECT_EQ(interaction->presentedMenu()->outline(),
        "menu \"\" com.kestrane.Folira.ContextMenu.Reading\n"
        "  \"Mark as Finished\" folira_markFinished: on\n"
        "  \"Remove\" remove: disabled\n"
        "menu \"\" com.kestrane.Folira.ContextMenu.Share\n"
        "  \"Share\"\n");

    EXPECT_FALSE(interaction->performElementWithTitle("Remove")) << "nobody handles remove:";
    EXPECT_TRUE(interaction->performElementWithTitle("Mark as Finished"));
    EXPECT_EQ(controller->finished, 1);
    EXPECT_FALSE(interaction->presentedMenu());
    EXPECT_EQ(menus->log, (std::vector<std::string> { "display book", "end book" }));

    // A long press where the delegate has no menu shows nothing.
    driver.longPress({ 50, 250 }, 0.7);
    ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; }));
    EXPECT_FALSE(interaction->presentedMenu());
}

TEST(OsMenu, BuilderEditsTheMainMenuByIdentifier)
{
    auto builder = OsMenuBuilder::mainMenuBuilder();
    auto controls = OsMenu::create("Controls", {}, "com.kestrane.Folira.Controls", 0, {
        OsKeyCommand::create(" ", OsKeyModifierNone, "folira_togglePlaying:", "Pause"),
    });
    builder.insertSiblingMenuAfterMenuForIdentifier(controls, OsMenuView);
    builder.insertElementsAtEndOfMenuForIdentifier({ OsCommand::create("Report a Narration Issue", {}, "folira_reportAudioIssue:") }, OsMenuHelp);
    builder.removeMenuForIdentifier(OsMenuFormat);
    builder.replaceChildrenOfMenuForIdentifier(OsMenuFile, [](auto const& children) {
        auto out = children;
        out.push_back(OsKeyCommand::create("o", OsKeyModifierCommand, "folira_open:", "Open"));
        return out;
    });
    builder.removeMenuForIdentifier("no.such.menu");
    std::vector<std::string> titles;
    for (auto& child : builder.root()->children())
        titles.push_back(child->title());
    EXPECT_EQ(titles, (std::vector<std::string> { "Folira", "File", "Edit", "View", "Controls", "Window", "Help" }));
    EXPECT_EQ(builder.commandForAction("folira_open:")->title(), "Open");
    EXPECT_EQ(builder.menuForIdentifier(OsMenuHelp)->children().size(), 1u);
    EXPECT_TRUE(builder.commandForAction("copy:"));
}
