#include "EngagementManager.h"
#include "OsLog.h"
#include "OsPanGestureRecognizer.h"
#include "OsTapGestureRecognizer.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"
#include "PalettePresentationInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
struct PaletteSupplier : RDPalettePresentationInteractionDelegate {
    std::shared_ptr<OsViewController> presenting;
    std::shared_ptr<OsViewController> presented;
    std::shared_ptr<OsViewController> presentingViewControllerFor(PalettePresentationInteraction&) override { return presenting; }
    std::shared_ptr<OsViewController> presentedViewControllerFor(PalettePresentationInteraction&) override { return presented; }
};
}

TEST(PalettePresentationInteraction, OnlyAnUpwardMostlyVerticalPanPresents)
{
    double e = std::numeric_limits<double>::epsilon();
    struct Row {
        OsPoint t;
        bool presents;
    } rows[] = { { { 0, -10 }, true }, { { 15, -10 }, true }, { { 20, -10 }, false }, { { 0, 10 }, false }, { { 30, 0 }, false },
        { { 0, -2 * e }, true }, { { 0, -e }, false } };
    for (auto const& row : rows)
        EXPECT_EQ(PalettePresentationInteraction::panTranslationStartsPresentation(row.t), row.presents) << row.t;
}

TEST(PalettePresentationInteraction, EveryPresentationRequestIsAnsweredOnce)
{
    OsVirtualClockScope clock;
    auto interaction = PalettePresentationInteraction::create();
    std::vector<std::shared_ptr<OsViewController>> answers;
    auto record = [&](std::shared_ptr<OsViewController> vc) { answers.push_back(vc); };
    interaction->present(record);
    ASSERT_EQ(answers.size(), 1u) << "no delegate: answered with none";
    EXPECT_FALSE(answers[0]);

    auto window = OsWindow::create({ 0, 0, 400, 600 });
    auto root = OsViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto supplier = std::make_shared<PaletteSupplier>();
    supplier->presenting = root;
    supplier->presented = OsViewController::create();
    interaction->delegate = supplier;

    answers.clear();
    interaction->present(record);
    OsTestRunMainLoopUntil([&] { return !answers.empty(); }, 5);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], supplier->presented);
    EXPECT_EQ(root->presentedViewController(), supplier->presented);

    // Without a palette view there is no palette animation: the presented
    // view controller stays tracked and is answered at once.
    answers.clear();
    interaction->presentIfNeeded(record);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], supplier->presented);

    // Presenting what is already presented is refused, logged and answered.
    OsLogStore::clear();
    answers.clear();
    interaction->present(record);
    OsTestRunMainLoopUntil([&] { return !answers.empty(); }, 1);
    EXPECT_EQ(OsLogStore::find("Avoiding exception trying to modally present a view controller we're already presenting").size(), 1u);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);
}

TEST(PalettePresentationInteraction, GesturesFollowTheViewAndWaitForTheAnimation)
{
    auto interaction = PalettePresentationInteraction::create();
    auto palette = OsView::create({ 0, 0, 300, 60 });
    interaction->willMoveToView(palette);
    interaction->didMoveToView(palette);
    EXPECT_EQ(interaction->tapGestureRecognizer()->view(), palette);
    EXPECT_EQ(interaction->panGestureRecognizer()->maximumNumberOfTouches(), 1);
    EXPECT_EQ(interaction->gestureRecognizerShouldBegin(*interaction->tapGestureRecognizer()), std::optional<bool>(true));
    EXPECT_EQ(interaction->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*interaction->tapGestureRecognizer(),
                  *interaction->panGestureRecognizer()),
        std::optional<bool>(false));
    auto other = OsGestureRecognizer::create();
    EXPECT_EQ(interaction->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*other, *interaction->tapGestureRecognizer()),
        std::optional<bool>(true));

    auto moved = OsView::create({ 0, 0, 300, 60 });
    interaction->willMoveToView(moved);
    interaction->didMoveToView(moved);
    EXPECT_EQ(interaction->panGestureRecognizer()->view(), moved);
    EXPECT_TRUE(palette->gestureRecognizers().empty());
}

TEST(ReaderEngagementEvent, NamesAndPayloads)
{
    std::vector<std::pair<std::string, std::string>> sent;
    auto manager = EngagementManager::create([&](std::string const& name, OsDictionary const& properties) {
        std::string first;
        if (!properties.empty()) {
            auto const& entry = *properties.begin();
            first = entry.first + "=" + (entry.second.ifString() ? entry.second.stringValue() : std::to_string(entry.second.integerValue()));
        }
        sent.emplace_back(name, first);
    });
    using E = ReaderEngagementEvent;
    for (auto const& event : { E { E::MenuInteraction { true } }, E { E::ReadingSession { 3, false } }, E { E::BookmarkAdded { true } },
             E { E::BookmarkAdded { false } }, E { E::RapidPageTurns { 4 } }, E { E::NewSectionViaTableOfContents {} }, E { E::OrientationChanged {} } })
        reportReadingEvent(*manager, event);
    EXPECT_EQ(sent,
        (std::vector<std::pair<std::string, std::string>> { { "readingMenuInteraction", "Action=open" }, { "readingSession", "bookContentType=3" },
            { "userDidAddBookmark", "interaction=doubleTap" }, { "userDidAddBookmark", "interaction=menu" }, { "userQuicklyTurnedSeveralPages", "numberOfPage=4" },
            { "userDidGoToNewSectionViaToC", "" }, { "orientationDidChangeWhileReading", "" } }));
    auto session = E { E::ReadingSession { 3, false } }.payload();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->find("event")->stringValue(), "end");
}
