#include "OsButton.h"
#include "OsEditMenuInteraction.h"
#include "OsPasteboard.h"
#include "OsTestScreen.h"
#include "OsView.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace OsEditMenuTestsDetail {
std::shared_ptr<OsWindow> EditMenuKeyWindow()
{
    auto window = OsWindow::create({ 0, 0, 600, 400 });
    window->setBackgroundColor(OsColor::whiteColor());
    window->makeKeyAndVisible();
    return window;
}

// A view with a selection that can be copied and selected whole.
std::shared_ptr<OsView> EditMenuTextView(std::string selection, std::vector<std::string>* log)
{
    auto view = OsView::create({ 0, 0, 600, 400 });
    view->registerAction("copy:", [selection, log](std::shared_ptr<OsObject> const&) {
        OsPasteboard::generalPasteboard()->setString(selection);
        log->push_back("copy");
    });
    view->registerAction("selectAll:", [log](std::shared_ptr<OsObject> const&) { log->push_back("selectAll"); });
    return view;
}

struct EditMenuDelegate : OsEditMenuInteractionDelegate {
    std::vector<std::string> calls;
    bool custom { false };
    std::optional<OsRect> target;
    std::optional<std::shared_ptr<OsMenu>> editMenuInteractionMenuForConfiguration(OsEditMenuInteraction&, OsEditMenuConfiguration& configuration,
        std::vector<std::shared_ptr<OsMenuElement>> const& suggested) override
    {
        calls.push_back("menu " + std::to_string(suggested.size()) + " " + std::any_cast<std::string>(configuration.identifier()));
        if (!custom)
            return std::nullopt;
        auto note = OsAction::create("Add Note", "note.text", "note", [this](OsAction&) { calls.push_back("note"); });
        auto lookUp = OsCommand::create("Look Up", "magnifyingglass", "folira_lookUp:");
        auto remove = OsAction::create("Remove", "trash", "remove", [this](OsAction&) { calls.push_back("remove"); });
        remove->setAttributes(OsMenuElementAttributeDestructive);
        return OsMenu::create({ note, lookUp, remove });
    }
    std::optional<OsRect> editMenuInteractionTargetRectForConfiguration(OsEditMenuInteraction&, OsEditMenuConfiguration&) override { return target; }
    void editMenuInteractionWillPresentMenuForConfiguration(OsEditMenuInteraction&, OsEditMenuConfiguration&, OsEditMenuInteractionAnimating&) override
    {
        calls.push_back("will present");
    }
    void editMenuInteractionWillDismissMenuForConfiguration(OsEditMenuInteraction& interaction, OsEditMenuConfiguration&, OsEditMenuInteractionAnimating& animator) override
    {
        calls.push_back("will dismiss");
        // As a highlight menu does: the interaction leaves its view now.
        if (auto view = interaction.view())
            view->removeInteraction(interaction.sharedAs<OsEditMenuInteraction>());
        animator.addCompletion([this] { calls.push_back("dismissed"); });
    }
};

std::vector<std::string> EditMenuButtonTitles(OsView& menu)
{
    std::vector<std::string> titles;
    for (auto const& view : menu.subviews())
        if (auto button = std::dynamic_pointer_cast<OsButton>(view))
            titles.push_back(button->title() + (button->isEnabled() ? "" : " (disabled)"));
    return titles;
}
} // namespace OsEditMenuTestsDetail

using namespace OsEditMenuTestsDetail;

TEST(OsEditMenu, SuggestedCommandsShowAboveTheSelectionAndGoUpTheResponderChain)
{
    auto window = EditMenuKeyWindow();
    std::vector<std::string> log;
    auto text = EditMenuTextView("chosen words", &log);
    window->addSubview(text);
    auto delegate = std::make_shared<EditMenuDelegate>();
    auto interaction = OsEditMenuInteraction::create(delegate);
    text->addInteraction(interaction);

    interaction->presentEditMenuWithConfiguration(OsEditMenuConfiguration::configurationWithIdentifier(std::string("sel"), { 300, 200 }));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "menu 2 sel", "will present" }));
    ASSERT_TRUE(interaction->menuView());
    EXPECT_EQ(EditMenuButtonTitles(*interaction->menuView()), (std::vector<std::string> { "Copy", "Select All" }));
    EXPECT_EQ(interaction->arrowDirection(), OsEditMenuArrowDirection::Down);
    OsRect frame = interaction->menuFrame();
    EXPECT_EQ(frame.maxY(), 200 - OsEditMenuInteraction::menuGap);
    EXPECT_NEAR(frame.midX(), 300, 0.5);
    EXPECT_TRUE(OsTestRegionHasText(OsTestScreen::picture(), frame));

    // Tapping the drawn Copy button copies through the view's action.
    auto copy = interaction->menuView()->subviews().front();
    OsRect copyFrame = copy->convertRectToView(copy->bounds(), nullptr);
    OsTestScreen::tap({ copyFrame.midX(), copyFrame.midY() });
    EXPECT_EQ(log, (std::vector<std::string> { "copy" }));
    EXPECT_EQ(OsPasteboard::generalPasteboard()->string(), "chosen words");
    EXPECT_FALSE(interaction->presentedMenu());
    EXPECT_FALSE(interaction->menuView());
    EXPECT_EQ(delegate->calls.back(), "dismissed");
    EXPECT_TRUE(interaction->view() == nullptr) << "the delegate took the interaction off its view";
}

TEST(OsEditMenu, ADelegatesMenuIsValidatedPlacedBelowNearTheTopAndDismissedByATapOutside)
{
    auto window = EditMenuKeyWindow();
    std::vector<std::string> log;
    auto text = EditMenuTextView("x", &log);
    window->addSubview(text);
    auto delegate = std::make_shared<EditMenuDelegate>();
    delegate->custom = true;
    delegate->target = OsRect(100, 10, 200, 20);
    auto interaction = OsEditMenuInteraction::create(delegate);
    text->addInteraction(interaction);
    interaction->presentEditMenuWithConfiguration(OsEditMenuConfiguration::configurationWithIdentifier(std::string("hl"), { 200, 10 }));

    ASSERT_TRUE(interaction->menuView());
    // Nobody performs the look-up command: it shows disabled.
    EXPECT_EQ(EditMenuButtonTitles(*interaction->menuView()), (std::vector<std::string> { "Add Note", "Look Up (disabled)", "Remove" }));
    EXPECT_FALSE(interaction->performElementWithTitle("Look Up"));
    // No room above the target: below it, the arrow pointing up.
    EXPECT_EQ(interaction->arrowDirection(), OsEditMenuArrowDirection::Up);
    EXPECT_EQ(interaction->menuFrame().minY(), 30 + OsEditMenuInteraction::menuGap);

    OsTestScreen::tap({ 500, 350 });
    EXPECT_FALSE(interaction->presentedMenu());
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "menu 2 hl", "will present", "will dismiss", "dismissed" }));
    EXPECT_TRUE(log.empty());
    // Gone from the screen: the next tap reaches the window again.
    EXPECT_EQ(window->hitTest({ 500, 350 }, nullptr), text);

    // Actions run their handlers once, after the menu went away.
    text->addInteraction(interaction);
    interaction->presentEditMenuWithConfiguration(OsEditMenuConfiguration::configurationWithIdentifier(std::string("hl"), { 200, 10 }));
    EXPECT_TRUE(interaction->performElementWithTitle("Remove"));
    EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(), "remove"), 1);
    EXPECT_FALSE(interaction->menuView());
}
