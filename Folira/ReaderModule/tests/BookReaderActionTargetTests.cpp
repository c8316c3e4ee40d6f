#include "BookReaderActionTarget.h"
#include "BookReaderCloseGestures.h"
#include "HXIntaroThemeIDProvider.h"
#include "OsEventDriver.h"
#include "OsLog.h"
#include "OsMenu.h"
#include "OsPassthroughSubject.h"
#include "OsTestSupport.h"
#include "OsWindow.h"
#include "ReaderModuleTestActions.h"

#include <gtest/gtest.h>

namespace BookReaderActionTargetTestsDetail {
class ThemeSender : public OsObject, public HXIntaroThemeIDProvider {
public:
    explicit ThemeSender(std::optional<std::string> theme) : theme(std::move(theme)) { }
    std::optional<std::string> theme;
    std::optional<std::string> intaroThemeID() const override { return theme; }
};

class TestSizes : public ContentSizeCategoryManaging {
public:
    bool canDecrease { true };
    std::vector<std::string> categories;
    std::string contentSizeCategory() const override { return "L"; }
    OsPublisher<std::string> contentSizeCategoryPublisher() const override { return OsPublisher<std::string>().prepend("L"); }
    std::vector<std::string> const& allContentSizeCategories() const override { return categories; }
    bool canDecreaseContentSize() const override { return canDecrease; }
    void decreaseContentSize() override { }
    bool canIncreaseContentSize() const override { return true; }
    void increaseContentSize() override { }
    bool canResetContentSize() const override { return true; }
    void resetContentSize() override { }
    std::optional<std::string> accessibilityDescriptionOfContentSize() const override { return std::nullopt; }
};

// A key window whose root is a reader container with the action target in
// its routing.
struct Reader {
    std::shared_ptr<ReaderModuleTestActions> actions { std::make_shared<ReaderModuleTestActions>() };
    std::shared_ptr<OsPassthroughSubject<PageMovementState>> movement { OsPassthroughSubject<PageMovementState>::create() };
    std::shared_ptr<BookReaderActionTarget> target;
    std::shared_ptr<ReaderModuleTestContainer> container { ReaderModuleTestContainer::create() };
    std::shared_ptr<OsWindow> window { OsWindow::create(OsRect(0, 0, 400, 300)) };

    explicit Reader(PageProgressDirection direction = PageProgressDirection::leftToRight)
    {
        actions->direction = direction;
        actions->sizes = std::make_shared<TestSizes>();
        target = BookReaderActionTarget::create(actions, movement->eraseToAnyPublisher());
        BookReaderCloseGestureContext context;
        context.presenter = container;
        context.actionTarget = target;
        container->gestures = BookReaderCloseGestures::create(context);
        window->setRootViewController(container);
        window->makeKeyAndVisible();
    }
    bool can(char const* action, std::shared_ptr<OsObject> const& sender = nullptr) const { return target->canPerformActionWithSender(action, sender); }
    bool send(char const* action, std::shared_ptr<OsObject> const& sender = nullptr) { return window->sendActionToChain(action, sender); }
    void press(char const* input, OsKeyModifierFlags modifiers = OsKeyModifierNone)
    {
        OsEventDriver(window).pressKey(OsKey::forInput(input, modifiers));
    }
    std::string validatedTitle(char const* action)
    {
        auto command = OsCommand::create("", "", action);
        target->validateCommand(*command);
        return command->title();
    }
    bool validatedOn(char const* action, OsValue propertyList = {})
    {
        auto command = OsCommand::create("", "", action, propertyList);
        target->validateCommand(*command);
        return command->state() == OsMenuElementState::On;
    }
};
}

using namespace BookReaderActionTargetTestsDetail;

TEST(BookReaderActionTarget, KeyboardTurnsPagesByTheBooksDirection)
{
    struct Row {
        PageProgressDirection direction;
        char const* input;
        OsKeyModifierFlags modifiers;
        LocationMovement expected;
    };
    auto ltr = PageProgressDirection::leftToRight;
    auto rtl = PageProgressDirection::rightToLeft;
    Row rows[] = {
        { ltr, OsKeyInputRightArrow, OsKeyModifierNone, LocationMovement::spreadForward },
        { ltr, OsKeyInputLeftArrow, OsKeyModifierNone, LocationMovement::spreadBackward },
        { ltr, " ", OsKeyModifierNone, LocationMovement::spreadForward },
        { ltr, " ", OsKeyModifierShift, LocationMovement::spreadBackward },
        { ltr, OsKeyInputPageDown, OsKeyModifierNone, LocationMovement::spreadForward },
        { ltr, OsKeyInputPageUp, OsKeyModifierNone, LocationMovement::spreadBackward },
        { rtl, OsKeyInputRightArrow, OsKeyModifierNone, LocationMovement::spreadBackward },
        { rtl, OsKeyInputLeftArrow, OsKeyModifierNone, LocationMovement::spreadForward },
        { rtl, " ", OsKeyModifierNone, LocationMovement::spreadForward },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.direction == rtl ? "rtl " : "ltr ") + row.input);
        Reader reader(row.direction);
        reader.press(row.input, row.modifiers);
        EXPECT_EQ(reader.actions->log, std::vector<std::string> { "turn " + row.expected.description() });
    }

    // The list: two visible, titled, prioritised arrows; the rest hidden.
    Reader reader;
    auto commands = reader.target->keyCommands();
    ASSERT_EQ(commands.size(), 6u);
    std::vector<std::string> visible;
    for (auto const& command : commands) {
        if (!command->isHidden()) {
            visible.push_back(command->action());
            EXPECT_TRUE(command->wantsPriorityOverSystemBehavior());
        }
    }
    EXPECT_EQ(visible, (std::vector<std::string> { "folira_pageForward:", "folira_pageBackward:" }));
    EXPECT_EQ(commands[0]->input(), OsKeyInputRightArrow);
}

TEST(BookReaderActionTarget, NothingActsWhileThePageIsDragged)
{
    Reader reader;
    reader.movement->send({ false, true });
    OsLogStore::clear();
    for (auto const& action : BookReaderActionTarget::actions())
        EXPECT_FALSE(reader.can(action.c_str())) << action;
    EXPECT_FALSE(OsLogStore::find("Cannot interact while movementState is blocking.").empty());
    reader.press(OsKeyInputRightArrow);
    EXPECT_FALSE(reader.send("folira_close:"));
    EXPECT_TRUE(reader.actions->log.empty());
    reader.movement->send({ true, false });
    EXPECT_TRUE(reader.can("folira_close:"));
    reader.press(OsKeyInputRightArrow);
    EXPECT_EQ(reader.actions->log.size(), 1u);
}

TEST(BookReaderActionTarget, ActionsReachTheirCollaborators)
{
    struct Row {
        char const* action;
        std::vector<std::string> expected;
    };
    Row rows[] = {
        { "folira_chapterLeft:", { "turn " + LocationMovement::chapterBackward.description() } },
        { "folira_chapterRight:", { "turn " + LocationMovement::chapterForward.description() } },
        { "folira_chapterStart:", { "turn " + LocationMovement::chapterStart.description() } },
        { "folira_chapterEnd:", { "turn " + LocationMovement::chapterEnd.description() } },
        { "folira_toggleBookmark:", { "bookmark on" } },
        { "folira_find:", { "show search focused" } },
        { "folira_close:", { "overlay nil", "close book" } },
        { "folira_showTableOfContents:", { "present toc" } },
        { "folira_showBookmarks:", { "present bookmarkNotes(contentType: bookmarks)" } },
        { "folira_showHighlightsAndNotes:", { "close menu", "overlay sheet(bookmarkNotes(contentType: notes))" } },
        { "folira_toggleContinuousScroll:", { "layout scroll" } },
        { "folira_enableContinuousScroll:", { "layout scroll" } },
        { "folira_disableContinuousScroll:", { "layout paged" } },
        { "folira_disableTheme:", { "theme theme1" } },
        { "folira_toggleDarkAppearance:", { "dark" } },
        { "folira_disableDarkAppearance:", { "light" } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.action);
        Reader reader;
        EXPECT_TRUE(reader.send(row.action));
        EXPECT_EQ(reader.actions->log, row.expected);
    }
    // Right to left, the chapter sides swap.
    Reader rtl(PageProgressDirection::rightToLeft);
    rtl.send("folira_chapterRight:");
    EXPECT_EQ(rtl.actions->log, std::vector<std::string> { "turn " + LocationMovement::chapterBackward.description() });
    EXPECT_EQ(rtl.validatedTitle("folira_chapterRight:"), "Previous Chapter");
    EXPECT_EQ(rtl.validatedTitle("folira_chapterLeft:"), "Next Chapter");
    Reader ltr;
    EXPECT_EQ(ltr.validatedTitle("folira_chapterRight:"), "Next Chapter");

    // Search text from a command's property list; none from a bare sender.
    Reader search;
    search.send("folira_search:", OsCommand::create("", "", "folira_search:", OsValue("harbour")));
    search.send("folira_search:");
    EXPECT_EQ(search.actions->log, (std::vector<std::string> { "search 'harbour'", "search ''" }));
}

TEST(BookReaderActionTarget, EnablingFollowsTheReadersState)
{
    Reader reader;
    auto& actions = *reader.actions;

    actions.possibleMoves = { LocationMovement::spreadForward, LocationMovement::chapterBackward };
    EXPECT_TRUE(reader.can("folira_pageForward:"));
    EXPECT_FALSE(reader.can("folira_pageBackward:"));
    EXPECT_TRUE(reader.can("folira_chapterLeft:"));
    EXPECT_FALSE(reader.can("folira_chapterRight:"));
    actions.direction = PageProgressDirection::rightToLeft;
    EXPECT_FALSE(reader.can("folira_chapterLeft:"));
    EXPECT_TRUE(reader.can("folira_chapterRight:"));
    actions.direction = PageProgressDirection::leftToRight;

    // Bookmarking needs a bookmark to remove or a place to put one.
    actions.bookmarkable = false;
    EXPECT_FALSE(reader.can("folira_toggleBookmark:"));
    actions.bookmarked = true;
    EXPECT_TRUE(reader.can("folira_toggleBookmark:"));
    EXPECT_EQ(reader.validatedTitle("folira_toggleBookmark:"), "Remove Bookmark");
    actions.bookmarked = false;
    EXPECT_EQ(reader.validatedTitle("folira_toggleBookmark:"), "Bookmark Page");

    // Sheets: each is off while it shows; notes and bookmarks are distinct.
    EXPECT_FALSE(reader.can("folira_showContent:"));
    actions.currentOverlay = BookReaderOverlay::sheet(BookReaderOverlay::Sheet::bookmarkNotes(BookmarkNotesContentType::notes));
    EXPECT_TRUE(reader.can("folira_showContent:"));
    EXPECT_TRUE(reader.can("folira_showBookmarks:"));
    EXPECT_FALSE(reader.can("folira_showHighlightsAndNotes:"));
    actions.currentOverlay = BookReaderOverlay::sheet(BookReaderOverlay::Sheet::bookmarkNotes(BookmarkNotesContentType::bookmarks));
    EXPECT_FALSE(reader.can("folira_showBookmarks:"));
    EXPECT_TRUE(reader.can("folira_showHighlightsAndNotes:"));
    actions.currentOverlay = BookReaderOverlay::sheet(BookReaderOverlay::Sheet::search());
    EXPECT_FALSE(reader.can("folira_find:"));
    EXPECT_TRUE(reader.can("folira_showTableOfContents:"));
    // Without a view model the sheet commands stay on, except show-content.
    actions.viewModelAlive = false;
    EXPECT_TRUE(reader.can("folira_find:"));
    EXPECT_FALSE(reader.can("folira_showContent:"));
    EXPECT_FALSE(reader.send("folira_showContent:"));
    EXPECT_TRUE(actions.log.empty());

    std::static_pointer_cast<TestSizes>(actions.sizes)->canDecrease = false;
    EXPECT_FALSE(reader.can("folira_decreaseSize:"));
    EXPECT_TRUE(reader.can("folira_increaseSize:"));
    // Unknown actions are not the target's.
    EXPECT_FALSE(reader.can("folira_somethingElse:"));
}

TEST(BookReaderActionTarget, ThemeCommands)
{
    Reader reader;
    auto& actions = *reader.actions;
    actions.state.canonicalThemeID = "theme2";
    auto current = std::make_shared<ThemeSender>("theme2");
    auto other = std::make_shared<ThemeSender>("theme4");
    auto refused = std::make_shared<ThemeSender>("theme9");
    auto empty = std::make_shared<ThemeSender>(std::nullopt);

    // Toggling the theme in use goes back to the default.
    EXPECT_TRUE(reader.send("folira_toggleTheme:", current));
    EXPECT_TRUE(reader.send("folira_toggleTheme:", other));
    EXPECT_TRUE(reader.send("folira_enableTheme:", OsCommand::create("", "", "folira_enableTheme:", OsValue("theme4"))));
    EXPECT_EQ(actions.log, (std::vector<std::string> { "theme theme1", "theme theme4", "theme theme4" }));

    EXPECT_FALSE(reader.can("folira_enableTheme:", refused));
    OsLogStore::clear();
    EXPECT_FALSE(reader.can("folira_toggleTheme:", empty));
    EXPECT_EQ(OsLogStore::find("Unable to extract theme ID from sender").size(), 1u);
    actions.acceptedThemes = { "theme2" };
    EXPECT_FALSE(reader.can("folira_disableTheme:"));

    // A failed change is logged.
    actions.acceptedThemes = { "theme4" };
    actions.themeError = OsError("ThemeErrorDomain", 1, "no such theme");
    OsLogStore::clear();
    reader.send("folira_enableTheme:", other);
    EXPECT_EQ(OsLogStore::find("Failed to change theme ID to").size(), 1u);

    // Check marks: the command's own theme against the current one.
    EXPECT_TRUE(reader.validatedOn("folira_enableTheme:", OsValue("theme2")));
    EXPECT_FALSE(reader.validatedOn("folira_toggleTheme:", OsValue("theme4")));
    EXPECT_TRUE(reader.validatedOn("folira_disableTheme:", OsValue("theme4")));
    actions.state.canonicalThemeID.reset();
    EXPECT_TRUE(reader.validatedOn("folira_toggleTheme:")) << "both absent count as equal";

    actions.state.isContinuousScrollEnabled = true;
    actions.state.isDarkAppearanceEnabled = false;
    EXPECT_TRUE(reader.validatedOn("folira_enableContinuousScroll:"));
    EXPECT_FALSE(reader.validatedOn("folira_disableContinuousScroll:"));
    EXPECT_FALSE(reader.validatedOn("folira_toggleDarkAppearance:"));
    EXPECT_TRUE(reader.validatedOn("folira_disableDarkAppearance:"));
    actions.log.clear();
    reader.send("folira_toggleContinuousScroll:");
    EXPECT_EQ(actions.log, std::vector<std::string> { "layout paged" });
}
