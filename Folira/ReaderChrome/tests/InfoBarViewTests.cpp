#include "ChromeEnvironmentKeys.h"
#include "ChromeStyle.h"
#include "HXAccessibilityFlags.h"
#include "InfoBarView.h"
#include "InfoBarViewModel.h"
#include "OsDeclDriver.h"
#include "OsDeclNodes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace InfoBarViewTestsDetail {

using Content = InfoBar::Content;

struct Bar {
    std::shared_ptr<InfoBarViewModel> model = InfoBarViewModel::create();
    std::shared_ptr<ChromeStyle> style = ChromeStyle::create();
    int closes { 0 };

    OsDeclView view(InfoBarView::Mode mode, bool allowHandle, OsFloat width = 200, bool atTop = true)
    {
        return OsDeclMake<InfoBarView>(nullptr, model)
            .environment(InfoBarViewModeKey, mode)
            .environment(ShowCloseAffordanceKey, allowHandle)
            .environment(InfoBarAvailableWidthKey, width)
            .environment(IsDisplayedAtTopKey, atTop)
            .environment(IsScrollModeKey, false)
            .environment(InfoBarCloseActionKey, InfoBarCloseAction([this] { ++closes; }))
            .environmentObject(style);
    }
};

bool dumpHas(OsDeclDriver const& driver, std::string const& text) { return driver.dump().find(text) != std::string::npos; }

// Whether an element of that kind is laid out with a size (unchosen
// alternatives of a view-that-fits stay in the tree at zero size).
bool shows(OsDeclDriver const& driver, std::string const& kind)
{
    auto* root = driver.graph().root();
    return root && root->find([&](OsDeclElement& e) {
        return e.node().kindName().find(kind) != std::string::npos && OsDeclElementIsShown(e) && e.frame().size.width > 0;
    });
}

} // namespace InfoBarViewTestsDetail

using namespace InfoBarViewTestsDetail;

TEST(InfoBarViewModel, DerivedFlagsFollowTheMessage)
{
    auto model = InfoBarViewModel::create();
    int changes = 0;
    auto subscription = model->objectWillChange().sink([&](OsVoid) { ++changes; });
    struct Row {
        char const* name;
        std::optional<Content> message;
        bool showsCloseAffordance, hidesIcon, showsHistoryButtons;
    };
    for (auto const& row : {
             Row { "none", std::nullopt, true, true, true },
             Row { "title", Content::titleText("Emma", false, false, true), false, true, true },
             Row { "title, handle", Content::titleText("Emma", true, true, false), true, true, false },
             Row { "plain with icon", Content::plainText("Saved", false, false, Content::Icon::checkmark, true), false, false, true },
             Row { "plain without icon", Content::plainText("Saved", false, true, std::nullopt, false), true, true, false },
             Row { "action", Content::action("Undo", "Bookmark removed", true), true, true, false },
             Row { "info", Content::info("Lock", std::string("On"), true, false), false, true, false },
         }) {
        SCOPED_TRACE(row.name);
        model->message = row.message;
        EXPECT_EQ(model->showsCloseAffordance(), row.showsCloseAffordance);
        EXPECT_EQ(model->hidesIcon(), row.hidesIcon);
        EXPECT_EQ(model->showsHistoryButtons(), row.showsHistoryButtons);
    }
    EXPECT_EQ(changes, 7);
    model->overrideIsTextModeOnly = true;
    EXPECT_EQ(changes, 7) << "the override is not published";
    EXPECT_FALSE(model->showsHistoryButtons()) << "and changes no derived flag";
}

TEST(InfoBarView, BlankLineAndCloseHandleWithoutAMessage)
{
    Bar bar;
    OsDeclDriver driver(OsDeclGraph::create(bar.view(InfoBarView::Mode::text, true)), { 400, 120 });
    EXPECT_TRUE(driver.find(" ")) << "the bar keeps a blank line\n" << driver.dump();
    auto handle = driver.frame("Close Book, paging mode");
    ASSERT_TRUE(handle) << driver.dump();
    EXPECT_GE(handle->size.width, 220);
    EXPECT_GE(handle->size.height, 25);
    EXPECT_TRUE(driver.tap("Close Book, paging mode"));
    EXPECT_EQ(bar.closes, 1);

    // A message without the close affordance removes the handle; so does
    // the environment.
    bar.model->message = Content::titleText("Emma", false, false, true);
    driver.settle();
    EXPECT_FALSE(driver.find("Close Book, paging mode"));
    EXPECT_TRUE(driver.find("Emma"));

    OsDeclDriver withoutHandle(OsDeclGraph::create(Bar().view(InfoBarView::Mode::text, false)), { 400, 120 });
    EXPECT_FALSE(withoutHandle.find("Close Book, paging mode"));
}

TEST(InfoBarView, TextModeClipsLongSingleLinesAndUsesTheCardForLongMultilineText)
{
    std::string longText = "A very long chapter title that cannot possibly fit in two hundred points of width";
    struct Row {
        char const* name;
        Content message;
        bool clipped;
        bool pill;
    };
    for (auto const& row : {
             Row { "short line", Content::titleText("Emma", false, false, true), false, false },
             Row { "long line", Content::titleText(longText, false, false, true), true, false },
             Row { "long multiline", Content::plainText(longText, true, false, std::nullopt, false), false, true },
             Row { "long multiline, text only", Content::plainText(longText, true, true, std::nullopt, false), false, false },
         }) {
        SCOPED_TRACE(row.name);
        Bar bar;
        bar.model->message = row.message;
        OsDeclDriver driver(OsDeclGraph::create(bar.view(InfoBarView::Mode::text, false)), { 400, 200 });
        EXPECT_EQ(shows(driver, "ClipHorizontallyWithFadeout"), row.clipped) << driver.dump();
        EXPECT_EQ(shows(driver, "ChromeMaterial"), row.pill) << driver.dump();
    }
}

TEST(InfoBarView, PillModeDrawsCapsulesAndCardsButNeverForTextOnlyContent)
{
    struct Row {
        char const* name;
        std::optional<Content> message;
        bool pill;
    };
    for (auto const& row : {
             Row { "no message", std::nullopt, false },
             Row { "info", Content::info("Portrait Orientation Lock", std::string("On"), true, false), true },
             Row { "single line", Content::titleText("Emma", false, false, true), true },
             Row { "text only", Content::titleText("Emma", true, true, true), false },
         }) {
        SCOPED_TRACE(row.name);
        Bar bar;
        bar.model->message = row.message;
        OsDeclDriver driver(OsDeclGraph::create(bar.view(InfoBarView::Mode::pill, false)), { 400, 200 });
        EXPECT_EQ(shows(driver, "ChromeMaterial"), row.pill) << driver.dump();
        if (!row.message) {
            EXPECT_FALSE(driver.find(" ")) << "an absent message is text-only: nothing is drawn";
        }
    }
}

TEST(InfoBarView, MessageContentsAndAccessibility)
{
    Bar bar;
    bar.model->message = Content::info("", std::string("Only the description"), true, false);
    OsDeclDriver driver(OsDeclGraph::create(bar.view(InfoBarView::Mode::text, false, 600)), { 700, 200 });
    EXPECT_TRUE(driver.find("Only the description"));
    EXPECT_FALSE(driver.find("•")) << "an empty primary text leaves only the description";

    bar.model->message = Content::info("Lock", std::string("On"), true, false);
    driver.settle();
    auto lock = driver.frame("Lock");
    auto dot = driver.frame("•");
    auto on = driver.frame("On");
    ASSERT_TRUE(lock && dot && on) << driver.dump();
    EXPECT_LT(lock->maxX(), dot->minX());
    EXPECT_LT(dot->maxX(), on->minX());

    bar.model->message = Content::titleText("Hidden title", false, false, true);
    bar.model->titleIsRenderedExternally = true;
    driver.settle();
    EXPECT_TRUE(driver.frame("Hidden title") || dumpHas(driver, "Hidden title")) << "the title keeps its space";

    for (bool navigation : { false, true }) {
        SCOPED_TRACE(navigation);
        setAccessibilityNavigationServicesEnabled(navigation);
        bar.model->message = Content::plainText(navigation ? "Saved." : "Saved", false, false, Content::Icon::checkmark, true);
        OsDeclDriver fresh(OsDeclGraph::create(bar.view(InfoBarView::Mode::text, false, 600)), { 700, 200 });
        auto* root = fresh.graph().root();
        bool button = root && root->find([](OsDeclElement& e) {
            auto* a = dynamic_cast<OsDeclAccessibilityNode const*>(&e.node());
            return a && std::find(a->traits.begin(), a->traits.end(), "button") != a->traits.end();
        });
        EXPECT_EQ(button, !navigation);
        EXPECT_TRUE(dumpHas(fresh, "checkmark.circle.fill")) << fresh.dump();
    }
    setAccessibilityNavigationServicesEnabled(false);
}
