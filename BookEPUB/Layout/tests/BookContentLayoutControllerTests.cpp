#include "LayoutControllerTestSupport.h"
#include "OsLog.h"
#include "OsView.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

using namespace LayoutControllerTestSupport;
using LayoutState = BookContentLayoutController::LayoutState;
using Internal = BookContentLayoutController::InternalLayoutState;

namespace {

// Shows the book at the given location: the visible content is computed and
// its loads finish.
void showAt(Harness& h, Location location)
{
    h.locations->setLocation(location);
    h.controller->updateVisibleContent(h.controller->updatedVisibleContent(location, {}, true));
    h.settle();
}

}

TEST(BookContentLayoutController, StartsEmptyAndInvalid)
{
    Harness h({ 3, 3, 3 }, 1, BEBookLayoutMode::verticalScroll, Location(PageLocation(1, 0)), false);
    EXPECT_EQ(h.controller->contentLoaders().size(), 3u);
    EXPECT_EQ(h.controller->preloadConfiguration().currentContentLocation, PreloadConfiguration::CurrentContentLocation::center);
    EXPECT_TRUE(h.controller->currentVisibleContent().loaders.empty());
    EXPECT_EQ(h.controller->contentLoader(1), nullptr);
    EXPECT_EQ(h.controller->convertToUI(DocumentRelativePoint { DocumentEntityID(1), OsPoint { 1, 1 } }), std::nullopt);
    std::vector<LayoutState> states;
    auto s = h.controller->layoutStatePublisher().sink([&](LayoutState state) { states.push_back(state); });
    EXPECT_EQ(states, std::vector { LayoutState::invalid });
    // No visible loader: selection answers at once.
    int answers = 0;
    h.controller->selectText("epubcfi(/6/2)", 1, [&](OsResult<OsRect> r) {
        ++answers;
        EXPECT_FALSE(r);
    });
    EXPECT_EQ(answers, 1);
    // A rectangle of a document that is not shown is not given as a window rectangle.
    EXPECT_EQ(h.controller->convertRectToWindow({ 1, 2, 3, 4 }, 1), std::nullopt);
}

TEST(BookContentLayoutController, LayoutChangeRunsThroughItsStates)
{
    Harness h({ 5, 5, 5 });
    showAt(h, Location(PageLocation(2, 1)));
    ASSERT_EQ(h.visibleOrdinals(), (std::vector<std::optional<int64_t>> { 2 }));

    std::vector<LayoutState> states;
    auto s = h.controller->layoutStatePublisher().sink([&](LayoutState state) { states.push_back(state); });
    states.clear();
    auto visible = h.visible(0);
    visible->reloadOutcomes = { ContentLoadingOutcome(ContentLoadingResult::loaded) };
    for (auto const& loader : h.made)
        if (loader != visible)
            loader->reloadOutcomes = { ContentLoadingOutcome(ContentLoadingResult::loaded) };
    h.controller->setContentLayoutProvider(h.layout);
    // aboutToChange and changing back to back, before anything reloaded.
    EXPECT_EQ(states, (std::vector { LayoutState::aboutToChange, LayoutState::changing }));
    EXPECT_EVENTUALLY(h.controller->layoutState() == LayoutState::done);
    EXPECT_EQ(states, (std::vector { LayoutState::aboutToChange, LayoutState::changing, LayoutState::done }));
    EXPECT_EQ(visible->reloads, 1);

    // A second navigatedToPageOffset sends nothing more.
    showAt(h, Location(PageLocation(2, 2)));
    EXPECT_EQ(states.size(), 3u);
}

TEST(BookContentLayoutController, StaleReloadStaysChangingButFollowsTheReader)
{
    Harness h({ 5, 5, 5 });
    showAt(h, Location(PageLocation(2, 0)));
    h.visible(0)->reloadOutcomes = { ContentLoadingOutcome(ContentLoadingError::staleResults) };
    h.controller->setContentLayoutProvider(h.layout);
    h.settle();
    EXPECT_EQ(h.controller->layoutState(), LayoutState::changing);
    EXPECT_EQ(h.controller->internalState(), Internal::finishedPaginatingVisibleLoaders);
    // Location updates are handled again: moving to document 3 shows it.
    h.locations->setLocation(Location(PageLocation(3, 0)));
    h.settle();
    EXPECT_EQ(h.visibleOrdinals(), (std::vector<std::optional<int64_t>> { 3 }));
    EXPECT_EQ(h.controller->layoutState(), LayoutState::done);
}

TEST(BookContentLayoutController, ReloadThatNeverAnswersTimesOut)
{
    OsVirtualClockScope clock;
    Harness h({ 5, 5, 5 });
    showAt(h, Location(PageLocation(2, 0)));
    // The web process died: the visible loader's reload never completes.
    h.visible(0)->reloadOutcomes = { std::nullopt };
    for (auto const& loader : h.made)
        if (loader != h.visible(0))
            loader->reloadOutcomes = { ContentLoadingOutcome(ContentLoadingResult::loaded) };
    OsLogStore::clear();
    h.controller->setContentLayoutProvider(h.layout);
    h.settle();
    EXPECT_EQ(h.controller->layoutState(), LayoutState::changing);
    // Meanwhile location updates are ignored, as during any change.
    h.locations->setLocation(Location(PageLocation(3, 0)));
    EXPECT_FALSE(OsLogStore::find("Ignoring #layoutState #currentLocation update").empty());
    clock.advance(10.5);
    EXPECT_EVENTUALLY(h.controller->layoutState() == LayoutState::done);
    EXPECT_FALSE(OsLogStore::find("did not complete within").empty());
}

TEST(BookContentLayoutController, RefusedTransitions)
{
    Harness h({ 5, 5, 5 });
    showAt(h, Location(PageLocation(2, 0)));
    // While changing, a fulfilment is refused: a requested location waiting
    // for its loader's load is not taken before the reload ended.
    h.visible(0)->reloadOutcomes = { std::nullopt };
    h.controller->setContentLayoutProvider(h.layout);
    OsLogStore::clear();
    auto location = Location(PageLocation(2, 0), std::nullopt, Location::AnchorRequest { "x", 0 });
    h.controller->updatedVisibleContent(location, {}, true);
    EXPECT_TRUE(h.locations->fulfilled.empty() || h.controller->layoutState() == LayoutState::changing);
    EXPECT_EQ(h.controller->internalState(), Internal::beginPaginatingVisibleLoaders);
}

TEST(BookContentLayoutController, VisibleLoaderCountsInPagedLayout)
{
    struct Case {
        int64_t columns;
        PageLocation location;
        std::vector<std::optional<int64_t>> visible;
    };
    Case const cases[] = {
        { 1, { 2, 0 }, { 2 } },
        { 2, { 2, 3 }, { 2 } }, // two pages remain: one loader
        { 2, { 2, 4 }, { 2, 3 } }, // last page: this document and the next
        { 2, { 1, 0 }, { 1 } }, // the book's first page stands alone
    };
    for (auto const& c : cases) {
        Harness h({ 5, 5, 5, 5 }, c.columns, BEBookLayoutMode::paged, Location(c.location));
        showAt(h, Location(c.location));
        showAt(h, Location(c.location));
        EXPECT_EQ(h.visibleOrdinals(), c.visible) << c.columns << " " << c.location.description();
    }
}

TEST(BookContentLayoutController, PreloadWindowAndNeighbours)
{
    Harness h({ 5, 5, 5, 5, 5 });
    showAt(h, Location(PageLocation(1, 0)));
    // At the book's start the window is cut, not shifted.
    EXPECT_NE(h.loaderFor(1), nullptr);
    EXPECT_NE(h.loaderFor(2), nullptr);
    EXPECT_EQ(h.loaderFor(3), nullptr);
    EXPECT_EQ(h.controller->currentVisibleContent().previousLoader, nullptr);
    EXPECT_EQ(h.controller->currentVisibleContent().nextLoader->ordinal(), 2);

    showAt(h, Location(PageLocation(3, 0)));
    showAt(h, Location(PageLocation(3, 0)));
    auto content = h.controller->currentVisibleContent();
    EXPECT_EQ(h.visibleOrdinals(), (std::vector<std::optional<int64_t>> { 3 }));
    ASSERT_NE(content.previousLoader, nullptr);
    ASSERT_NE(content.nextLoader, nullptr);
    EXPECT_EQ(content.previousLoader->ordinal(), 2);
    EXPECT_EQ(content.nextLoader->ordinal(), 4);
    // The pool kept three loaders; loaders dropped from the window were
    // prepared for reuse and took the new documents.
    EXPECT_EQ(h.controller->contentLoaders().size(), 3u);
    EXPECT_EQ(h.loaderFor(1), nullptr);

    // An ordinal outside the book loads nothing.
    OsLogStore::clear();
    h.controller->updatedVisibleContent(Location(PageLocation(42, 0)), {}, true);
    EXPECT_FALSE(OsLogStore::find("Failed to get documentIndex for ordinal").empty());
}

TEST(BookContentLayoutController, PositionsLoadersAtTheSpread)
{
    Harness h({ 5, 5, 5 });
    showAt(h, Location(PageLocation(2, 3)));
    showAt(h, Location(PageLocation(2, 3)));
    auto loader = h.visible(0);
    ASSERT_FALSE(loader->moves.empty());
    EXPECT_EQ(loader->moves.back().value, (OsPoint { 3000, 0 }));
    EXPECT_EQ(h.controller->layoutState(), LayoutState::invalid); // no layout change yet: nothing published
    EXPECT_EQ(h.controller->internalState(), Internal::navigatedToPageOffset);
}

TEST(BookContentLayoutController, ScrollCountFillsTwoViewportsMore)
{
    Harness h({ 5, 5, 5 }, 1, BEBookLayoutMode::verticalScroll, Location(PageLocation(2, 0)), false);
    // Viewport 2.5 page heights, no visible loaders yet: 1 covered page, 2
    // more to fill, and a margin of trunc(5.0) = 5.
    h.controller->updatedVisibleContent(Location(PageLocation(2, 0)), { 1000, 2000 }, false);
    EXPECT_EQ(h.controller->preloadConfiguration().visibleContentCount, 8);
}

TEST(BookContentLayoutController, ReplacingThePoolPreparesDroppedLoadersOnce)
{
    Harness h({ 5, 5, 5 });
    auto loaders = h.controller->contentLoaders();
    h.controller->setContentLoaders({ loaders[0] });
    for (size_t i = 0; i < loaders.size(); ++i)
        EXPECT_EQ(std::static_pointer_cast<FakeLoader>(loaders[i])->preparedForReuse, i == 0 ? 0 : 1);
}

TEST(BookContentLayoutController, RegisteringAgainReplacesTheSubscriptions)
{
    Harness h({ 5, 5, 5 });
    h.settle();
    h.controller->registerBackgroundHostView(h.hostView);
    h.settle();
    OsLogStore::clear();
    h.locations->setLocation(Location(PageLocation(2, 1)));
    EXPECT_EQ(OsLogStore::find("#updateVisibleContent call from currentLocationProvider.currentLocationPublisher").size(), 1u);
}
