#include "ActionMenuTestSupport.h"
#include "BookActionMediator.h"
#include "LocationControlling.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "REActionMenuState.h"
#include "ScrubberStatePublisher.h"

#include <gtest/gtest.h>

namespace BookActionMediatorTestsDetail {

class RecordingLocationController : public LocationControlling {
public:
    std::vector<std::string> moves;
    std::optional<SpreadPaginationEntity> currentSpread() const override { return std::nullopt; }
    std::optional<SpreadPaginationEntity> destination(SpreadPaginationEntity const&, LocationMovement const&) const override { return std::nullopt; }
    void moveTo(std::string const&, double) override { }
    void requestedLocationFulfilled(int64_t, int64_t, bool, std::optional<DocumentRelativeRect>) override { }
    void moveToPageNumber(int64_t page) override { moves.push_back("page " + std::to_string(page)); }
    void move(LocationMovement const& movement) override
    {
        moves.push_back(movement == LocationMovement::spreadForward ? "forward" : "backward");
    }
};

} // namespace BookActionMediatorTestsDetail

using namespace BookActionMediatorTestsDetail;

TEST(BookActionMediator, JumpsTurnOneSpreadOrAnimateAChapterScrub)
{
    OsVirtualClockScope clock;
    auto source = std::make_shared<FakeActionMenuDataSource>();
    source->pages = 100;
    auto state = REActionMenuState::create(nullptr, source, nullptr, nullptr, ScrubberStatePublisher::create(nullptr), nullptr, nullptr);
    state->setPageCount(100);
    state->setPageNumber(10);
    auto locations = std::make_shared<RecordingLocationController>();
    auto mediator = BookActionMediator::create(state, nullptr, nullptr, locations, nullptr, nullptr, nullptr);
    state->scrubHandler = mediator;
    state->orientationLockHandler = mediator;

    mediator->animateToPageNumber(11);
    mediator->animateToPageNumber(9);
    mediator->animateToPageNumber(10);
    EXPECT_EQ(locations->moves, (std::vector<std::string> { "forward", "backward" }));

    // Far away: the state's animated chapter scrub, closing at its end.
    mediator->animateToPageNumber(60);
    EXPECT_TRUE(state->state().value().is<ActionMenuState::Scrubbing>());
    EXPECT_TRUE(state->closed().value()) << "no overlay";
    clock.advance(0.1);
    EXPECT_EVENTUALLY(state->pageNumber().value() == 60);
    clock.advance(1);
    EXPECT_EVENTUALLY(state->state().value().isClosed());

    // Page scrubbing moves by page number; a chapter scrub without refresh,
    // or to the page shown, does nothing.
    mediator->pageScrubTo(42);
    mediator->chapterScrubToPageNumber(44, false);
    mediator->chapterScrubToPageNumber(60, true);
    EXPECT_EQ(locations->moves.back(), "page 42");
}

TEST(BookActionMediator, PresentationFlagsGoThroughTheStateMachine)
{
    auto state = REActionMenuState::create(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto mediator = BookActionMediator::create(state, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::vector<bool> closedValues;
    auto subscription = mediator->closedPublisher().sink([&](bool closed) { closedValues.push_back(closed); });
    mediator->setClosed(false);
    EXPECT_TRUE(state->state().value().isOpen());
    EXPECT_FALSE(mediator->closed());
    mediator->setClosed(true);
    EXPECT_TRUE(state->state().value().isClosed());
    EXPECT_EQ(closedValues, (std::vector<bool> { true, false, true }));
    mediator->setIsModalPresentationOpen(true);
    EXPECT_TRUE(state->isModalPresentationOpen.value());
    mediator->setUserDidInteractWithActionMenuItem(true);
    EXPECT_TRUE(state->userDidInteractWithActionMenuItem.value());
}
