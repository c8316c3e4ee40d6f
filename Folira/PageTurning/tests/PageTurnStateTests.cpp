#include "OsView.h"
#include "PageTurnControllerState.h"
#include "PageTurnViewModel.h"

#include <gtest/gtest.h>

namespace {

using State = PageTurnControllerState;
using Direction = LocationMovement::Direction;

SpreadPaginationEntity spreadAt(int64_t page)
{
    return SpreadPaginationEntity::nonInitial({ PageLocation(1, page) }, 1, "config");
}

State::Dragging dragWith(double translation, double velocity, bool backward = true, bool forward = true)
{
    State::Dragging drag;
    drag.originSpread = spreadAt(1);
    drag.originSnapshot = OsView::create(OsRect { 0, 0, 300, 400 });
    drag.destinationView = OsView::create(OsRect { 0, 0, 300, 400 });
    if (backward && forward)
        drag.destinations = State::Destinations::makeBoth(spreadAt(0), spreadAt(2));
    else if (backward)
        drag.destinations = State::Destinations::makeFirst(spreadAt(0));
    else
        drag.destinations = State::Destinations::makeSecond(spreadAt(2));
    drag.translation = translation;
    drag.velocity = velocity;
    return drag;
}

} // namespace

TEST(PageTurnState, TheCommitTestWeighsProgressVelocityAndOppositeFlicks)
{
    struct Case {
        PageProgressDirection progression;
        double translation;
        double velocity;
        bool commits;
        Direction direction;
        int64_t destinationPage;
    };
    auto ltr = PageProgressDirection::leftToRight;
    auto rtl = PageProgressDirection::rightToLeft;
    for (auto const& row : std::vector<Case> {
             { ltr, -120, -50, true, Direction::forward, 2 },     // progress 0.4
             { ltr, -90, -600, true, Direction::forward, 2 },     // fast enough
             { ltr, -90, -400, false, Direction::forward, 2 },    // neither
             { ltr, -90, 250, false, Direction::forward, 2 },     // flick back
             { ltr, -90, 200, false, Direction::forward, 2 },     // -200 passes the flick test only
             { ltr, -100, -500, false, Direction::forward, 2 },   // exactly 1/3 and exactly 500
             { rtl, -120, -50, true, Direction::backward, 0 },
             { ltr, 0, 300, false, Direction::backward, 0 },      // the velocity picks the direction
             { ltr, 0, 0, false, Direction::forward, 1 },         // a turn to nowhere
         }) {
        SCOPED_TRACE(testing::Message() << row.translation << " / " << row.velocity);
        auto drag = dragWith(row.translation, row.velocity);
        auto turn = drag.turn(row.progression, nullptr, 300);
        ASSERT_TRUE(turn);
        EXPECT_EQ(turn->direction, row.direction);
        EXPECT_EQ(turn->destinationSpread, spreadAt(row.destinationPage));
        EXPECT_DOUBLE_EQ(turn->progress, std::abs(row.translation) / 300);
        EXPECT_EQ(State::Turning::make(drag, row.progression, 300).has_value(), row.commits);
        // Every drag with a turn can spring back.
        auto reset = State::Resetting::make(drag, row.progression, 300);
        ASSERT_TRUE(reset);
        EXPECT_TRUE(reset->turn.destinationSnapshot);
    }
}

TEST(PageTurnState, ADragTowardsAMissingDestinationHasNoTurnAndNoSpringBack)
{
    auto drag = dragWith(40, 0, /*backward*/ false, /*forward*/ true);
    EXPECT_FALSE(drag.turn(PageProgressDirection::leftToRight, nullptr, 300));
    EXPECT_FALSE(State::Turning::make(drag, PageProgressDirection::leftToRight, 300));
    EXPECT_FALSE(State::Resetting::make(drag, PageProgressDirection::leftToRight, 300));
    EXPECT_FALSE(State::PreparingDrag::make(spreadAt(1), nullptr, std::nullopt, std::nullopt, 0, 0));
    EXPECT_EQ(State::Destinations::makeFirst(spreadAt(0)).description(), "[" + spreadAt(0).description() + ", nil]");
}

TEST(PageTurnState, AHandOffAnswersForTheStateItWaitsFor)
{
    auto drag = dragWith(-40, 0);
    State::HideContent hide { drag.originSnapshot, { State(drag) } };
    State waiting(hide);
    EXPECT_TRUE(waiting.isDragging());
    EXPECT_FALSE(waiting.canTurn());
    EXPECT_EQ(waiting.originSpread(), drag.originSpread);
    EXPECT_EQ(waiting.shortDescription(), "hidingContentBeforeAnimation, next: dragging");
    EXPECT_TRUE(waiting.turn(PageProgressDirection::leftToRight, 300));

    auto reset = State::Resetting::make(drag, PageProgressDirection::leftToRight, 300);
    State::HideContent hideReset { drag.originSnapshot, { State(*reset) } };
    EXPECT_TRUE(State(hideReset).canTurn());
    EXPECT_FALSE(State(hideReset).turn(PageProgressDirection::leftToRight, 300));
}

TEST(PageTurnViewModel, SlideLayoutsPlaceBothPagesForTheProgress)
{
    struct Case {
        std::string name;
        PageProgressDirection progression;
        Direction direction;
        bool compact;
        std::optional<PageTurnViewModel::AnimationState> animation;
        double origin, originZ, destination, destinationZ, edge;
    };
    auto ltr = PageProgressDirection::leftToRight;
    auto rtl = PageProgressDirection::rightToLeft;
    using A = PageTurnViewModel::AnimationState;
    for (auto const& row : std::vector<Case> {
             { "forward", ltr, Direction::forward, false, std::nullopt, -100, 2, 165, 0, -0.5 },
             { "compact", ltr, Direction::forward, true, std::nullopt, -100, 2, 51, 0, -0.5 },
             { "backward", ltr, Direction::backward, false, std::nullopt, 55, 0, -300, 2, 0.5 },
             { "right to left", rtl, Direction::forward, false, std::nullopt, 100, 2, -165, 0, 0.5 },
             { "performing turn", ltr, Direction::forward, false, A::performingTurn, -400, 2, 0, 0, -0.5 },
             { "performing reset", ltr, Direction::forward, false, A::performingReset, 0, 2, 220, 0, -0.5 },
             { "reset backward", ltr, Direction::backward, false, A::performingReset, 0, 0, -400, 2, 0.5 },
         }) {
        SCOPED_TRACE(row.name);
        auto model = PageTurnViewModel::create(row.progression, PageTurnStyle::slide);
        PageTurnControllerState::Turn turn;
        turn.originSnapshot = OsView::create(OsRect { 0, 0, 400, 600 });
        turn.direction = row.direction;
        turn.progress = 0.25;
        model->setState(PageTurnViewModel::State::active({ 400, row.compact, turn, row.animation }));
        auto origin = model->originLayout();
        auto destination = model->destinationLayout();
        EXPECT_DOUBLE_EQ(origin.offset, row.origin);
        EXPECT_EQ(origin.zOrder, row.originZ);
        EXPECT_DOUBLE_EQ(destination.offset, row.destination);
        EXPECT_EQ(destination.zOrder, row.destinationZ);
        EXPECT_EQ(destination.shadowEdge, row.edge);
        EXPECT_EQ(destination.opacity, 1);
    }
}

TEST(PageTurnViewModel, TheNoneStyleFadesInPlaceAndTurnsOnItsFixedDuration)
{
    auto model = PageTurnViewModel::create(PageProgressDirection::leftToRight, PageTurnStyle::none);
    EXPECT_FALSE(model->animateOffsets());
    PageTurnControllerState::Turn turn;
    turn.originSnapshot = OsView::create(OsRect { 0, 0, 400, 600 });
    turn.progress = 0.4;
    turn.velocity = -800;
    model->setState(PageTurnViewModel::State::active({ 400, false, turn, std::nullopt }));
    EXPECT_EQ(model->originLayout().offset, 0);
    EXPECT_EQ(model->destinationLayout().offset, 0);
    EXPECT_DOUBLE_EQ(model->destinationLayout().opacity, 0.4);
    EXPECT_EQ(model->destinationLayout().zOrder, 2);
    EXPECT_EQ(model->turnAnimationDuration(), PageTurnStyles::noneAnimationDuration);
    // No offset, no initial velocity.
    EXPECT_EQ(model->springInitialVelocity(), 0);

    // In the slide style the spring's settling time depends on the fling.
    model->setPageTurnStyle(PageTurnStyle::slide);
    model->setAnimateOffsets(true);
    double still = PageTurnViewModel::springSettlingDuration(0);
    EXPECT_GT(still, 0.2);
    EXPECT_LT(still, 1.0);
    EXPECT_DOUBLE_EQ(model->springInitialVelocity(), -800 / -160.0);
    EXPECT_DOUBLE_EQ(model->turnAnimationDuration(), PageTurnViewModel::springSettlingDuration(5));

    // An animation phase while preparing leaves nothing to show.
    model->setState(PageTurnViewModel::State::preparing(turn.originSnapshot, [] { }));
    model->setAnimationState(PageTurnViewModel::AnimationState::needsTurn);
    EXPECT_TRUE(model->state().isIdle());
}
