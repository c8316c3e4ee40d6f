#include "PageTurnController.h"

#include "BETestDriver.h"
#include "EngagementManager.h"
#include "LocationControlling.h"
#include "OsDeclView.h"
#include "OsDispatch.h"
#include "OsDisplayCornerRadius.h"
#include "OsRunLoop.h"
#include "OsView.h"
#include "OsViewController.h"
#include "PageTurnLog.h"
#include "ReadingSettingsProviding.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

OsDuration pageTurnSeconds(double seconds)
{
    return std::chrono::duration_cast<OsDuration>(std::chrono::duration<double>(seconds));
}

// The queue the quick-turn counting runs on, one for the process.
OsDispatchQueueRef const& pageTurnCounterActor()
{
    static OsDispatchQueueRef const queue = OsDispatchQueue::createSerial("CounterActor");
    return queue;
}

char const* leavingEvent(PageTurnController::TestDriverState state)
{
    switch (state) {
    case PageTurnController::TestDriverState::idle:
        return "kBETestDriverPageTurnStart";
    case PageTurnController::TestDriverState::setup:
        return "kBETestDriverPageTurnSetupEnd";
    case PageTurnController::TestDriverState::animate:
        return "kBETestDriverPageTurnAnimationEnd";
    }
    return "";
}

char const* enteringEvent(PageTurnController::TestDriverState state)
{
    switch (state) {
    case PageTurnController::TestDriverState::idle:
        return "kBETestDriverPageTurnEnd";
    case PageTurnController::TestDriverState::setup:
        return "kBETestDriverPageTurnSetupStart";
    case PageTurnController::TestDriverState::animate:
        return "kBETestDriverPageTurnAnimationStart";
    }
    return "";
}

std::string pointText(OsPoint point)
{
    return "(" + PageTurnDecimalText(point.x) + ", " + PageTurnDecimalText(point.y) + ")";
}

} // namespace

std::string descriptionOf(PageTurnController::TestDriverState state)
{
    switch (state) {
    case PageTurnController::TestDriverState::idle:
        return "idle";
    case PageTurnController::TestDriverState::setup:
        return "setup";
    case PageTurnController::TestDriverState::animate:
        return "animate";
    }
    return "idle";
}

std::optional<PageTurnController::TestDriverState> PageTurnControllerTestDriverStateFromRawValue(int64_t raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return PageTurnController::TestDriverState(raw);
}

std::shared_ptr<PageTurnController> PageTurnController::create(std::shared_ptr<LocationControlling> locationController,
    std::shared_ptr<BETestDriver> testDriver, PageProgressDirection direction, bool isCompactWidth, std::shared_ptr<EngagementManager> engagementManager,
    std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider, double contentWidth)
{
    std::shared_ptr<PageTurnController> controller(new PageTurnController(std::move(locationController), std::move(testDriver), direction,
        isCompactWidth, std::move(engagementManager), std::move(readingSettingsProvider), contentWidth));
    if (controller->m_readingSettingsProvider) {
        std::weak_ptr<PageTurnController> weak = controller;
        controller->m_cancellables.push_back(controller->m_readingSettingsProvider->pageTurnStylePublisher()
                .receiveOn(OsDispatchQueue::main())
                .sink([weak](PageTurnStyle style) {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    self->m_viewModel->setPageTurnStyle(style);
                    self->m_viewModel->setAnimateOffsets(style == PageTurnStyle::slide);
                }));
    }
    controller->updateViewModelState();
    controller->applyState(State::idle());
    return controller;
}

PageTurnController::PageTurnController(std::shared_ptr<LocationControlling> locationController, std::shared_ptr<BETestDriver> testDriver,
    PageProgressDirection direction, bool isCompactWidth, std::shared_ptr<EngagementManager> engagementManager,
    std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider, double contentWidth)
    : m_locationController(std::move(locationController))
    , m_testDriver(std::move(testDriver))
    , m_engagementManager(std::move(engagementManager))
    , m_readingSettingsProvider(std::move(readingSettingsProvider))
    , m_viewModel(PageTurnViewModel::create(direction, m_readingSettingsProvider ? m_readingSettingsProvider->pageTurnStyle() : PageTurnStyle::slide))
    , m_isCompactWidth(isCompactWidth)
    , m_contentWidth(contentWidth)
    , m_state(State::idle())
{
}

PageTurnController::~PageTurnController()
{
    if (m_pageTurnedTimer)
        m_pageTurnedTimer->invalidate();
    m_pageTurnedTimer.reset();
    if (m_timeoutAdvance)
        m_timeoutAdvance->store(true);
}

void PageTurnController::setIsCompactWidth(bool value)
{
    m_isCompactWidth = value;
    updateViewModelState();
}

void PageTurnController::setContentWidth(double value)
{
    m_contentWidth = value;
    updateViewModelState();
}

bool PageTurnController::isPreparingSnapshot() const
{
    auto current = state();
    return current.get<State::PreparingTurn>() || current.get<State::PreparingDrag>();
}

std::shared_ptr<OsView> PageTurnController::originView() const
{
    if (!m_contentViewControllerProvider)
        return nullptr;
    auto controller = m_contentViewControllerProvider->viewController.lock();
    if (!controller)
        return nullptr;
    return controller->view();
}

// Algorithm of every assignment: index step, log, feed, side effects.
void PageTurnController::setState(State newState)
{
    auto oldState = state();
    m_state.set(newState);
    auto const* oldNext = oldState.nextState();
    auto const* newNext = newState.nextState();
    if (oldNext && newNext && oldNext->get<State::Dragging>() && newNext->get<State::Dragging>())
        return;
    ++m_stateIndex;
    PageTurnLogger().debug("[{}]: state => {}", m_stateIndex, OsPublic(newState.description()));
    updateViewModelState();
    applyState(oldState);
}

void PageTurnController::stepTestDriver(TestDriverState target)
{
    auto next = target;
    if (target == TestDriverState::setup && m_testDriverState != TestDriverState::idle)
        next = m_testDriverState;
    if (next == m_testDriverState)
        return;
    auto previous = std::exchange(m_testDriverState, next);
    if (!m_testDriver)
        return;
    auto self = shared_from_this();
    m_testDriver->postEvent(leavingEvent(previous), self);
    m_testDriver->postEvent(enteringEvent(next), self);
}

void PageTurnController::applyState(State const& oldState)
{
    auto current = state();
    if (auto const* preparing = current.get<State::PreparingTurn>()) {
        stepTestDriver(TestDriverState::setup);
        prepareTurn(*preparing);
    } else if (current.get<State::HideContent>()) {
        stepTestDriver(TestDriverState::animate);
    } else if (auto const* turning = current.get<State::Turning>()) {
        stepTestDriver(TestDriverState::animate);
        performTurn(*turning);
    } else if (auto const* preparing = current.get<State::PreparingDrag>()) {
        stepTestDriver(TestDriverState::setup);
        prepareDrag(*preparing);
    } else if (auto const* dragging = current.get<State::Dragging>()) {
        if (!oldState.get<State::Dragging>()) {
            stepTestDriver(TestDriverState::animate);
            auto drag = *dragging;
            std::weak_ptr<PageTurnController> weak = weakSelf();
            OsDeclWithAnimation(OsDeclAnimation::spring(0.25, 0.75), [weak, drag] {
                if (auto self = weak.lock())
                    self->followDrag(drag);
            });
        }
    } else if (auto const* resetting = current.get<State::Resetting>()) {
        stepTestDriver(TestDriverState::animate);
        performReset(*resetting);
    } else {
        stepTestDriver(TestDriverState::idle);
    }
}

void PageTurnController::turn(LocationMovement const& movement, bool animated)
{
    auto destination = m_locationController->destination(movement);
    if (!destination) {
        PageTurnLogger().error("Unable to get destination for movement {}", movement.description());
        m_locationController->notifyIfAttemptedNavigationPastEnd();
        return;
    }
    turn(movement.direction, *destination, animated);
}

void PageTurnController::turn(SpreadPaginationEntity const& destination, bool animated)
{
    auto direction = m_locationController->direction(destination);
    if (!direction) {
        PageTurnLogger().error("Unable to determine movement direction to destination {}", destination.description());
        return;
    }
    turn(*direction, destination, animated);
}

void PageTurnController::turn(LocationMovement::Direction direction, SpreadPaginationEntity const& destination, bool animated)
{
    auto current = state();
    if (!current.canTurn()) {
        PageTurnLogger().error("Unable to turn during state {}", current.description());
        return;
    }
    auto view = originView();
    auto origin = m_locationController->currentSpread();
    if (animated && view && origin) {
        setState(State::PreparingTurn { *origin, view, direction, destination });
        return;
    }
    if (origin && destination == *origin) {
        PageTurnLogger().info("Skipping turn, we are already at destination");
        return;
    }
    m_locationController->move(destination);
}

void PageTurnController::prepareTurn(State::PreparingTurn const& preparing)
{
    auto snapshot = preparing.originView ? preparing.originView->snapshotViewAfterScreenUpdates(false) : nullptr;
    if (!snapshot) {
        PageTurnLogger().error("Unable to fetch origin snapshot.");
        setState(State::idle());
        return;
    }
    snapshot->layer()->setCornerCurve(OsCornerCurve::Continuous);
    snapshot->layer()->setCornerRadius(OsDisplayCornerRadius(preparing.originView->traitCollection()));
    State::Turn turn { preparing.originSpread, snapshot, preparing.direction, preparing.destination, nullptr, 0, 0 };
    advanceToTurning(State::Turning { turn });
}

void PageTurnController::advanceToTurning(State::Turning turning)
{
    State::HideContent hide;
    hide.originSnapshot = turning.turn.originSnapshot;
    hide.nextStates.push_back(State(std::move(turning)));
    setState(std::move(hide));
}

void PageTurnController::updateViewModelState()
{
    auto current = state();
    if (current.get<State::HideContent>()) {
        handOffContent();
        return;
    }
    auto turn = current.turn(m_viewModel->direction(), m_contentWidth);
    if (turn) {
        std::optional<PageTurnViewModel::AnimationState> animationState;
        auto shown = m_viewModel->state();
        if (auto const* active = shown.active())
            animationState = active->animationState;
        m_viewModel->setState(PageTurnViewModel::State::active({ m_contentWidth, m_isCompactWidth, *turn, animationState }));
        return;
    }
    m_viewModel->setState(PageTurnViewModel::State::idle());
    for (auto const& view : m_pageTurnSnapshotViews) {
        if (view->superview()) {
            PageTurnLogger().error("Had stale snapshot visible: {}", view->className());
            view->removeFromSuperview();
        }
    }
    m_pageTurnSnapshotViews.clear();
}

// The content is handed to the origin snapshot: the page-turn view confirms
// that the snapshot shows, or half a second passes; whichever comes first
// moves on to the waiting state.
void PageTurnController::handOffContent()
{
    auto current = state();
    auto const* hide = current.get<State::HideContent>();
    auto const* nextState = current.nextState();
    State next = nextState ? *nextState : State::idle();
    int64_t index = m_stateIndex;
    auto snapshot = hide->originSnapshot;
    std::weak_ptr<PageTurnController> weak = weakSelf();

    auto removeSnapshot = [weak, snapshot] {
        if (auto self = weak.lock())
            self->m_pageTurnSnapshotViews.erase(snapshot);
        if (snapshot && snapshot->superview())
            snapshot->removeFromSuperview();
    };
    auto advanceToNextState = [weak, removeSnapshot, next] {
        auto self = weak.lock();
        if (!self)
            return;
        OsDispatchQueue::main()->after(pageTurnSeconds(0.1), removeSnapshot);
        // A drag that moved on during the hand-off continues from where the
        // finger is now, not from where it was when the hand-off began.
        auto now = self->state();
        auto const* latest = now.get<State::HideContent>() ? now.nextState() : nullptr;
        self->setState(latest ? *latest : next);
    };

    if (m_timeoutAdvance)
        m_timeoutAdvance->store(true);
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_timeoutAdvance = cancelled;
    OsDispatchQueue::main()->after(pageTurnSeconds(0.5), [weak, cancelled, index, advanceToNextState, removeSnapshot] {
        if (cancelled->load())
            return;
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_stateIndex == index)
            advanceToNextState();
        else
            removeSnapshot();
    });
    m_viewModel->setState(PageTurnViewModel::State::preparing(snapshot, [weak, cancelled, index, advanceToNextState, removeSnapshot] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_stateIndex == index) {
            cancelled->store(true);
            advanceToNextState();
        } else {
            removeSnapshot();
        }
    }));
}

void PageTurnController::performTurn(State::Turning const& turning)
{
    auto current = m_locationController->currentSpread();
    if (!current || turning.turn.destinationSpread != *current)
        m_locationController->move(turning.turn.destinationSpread);
    m_viewModel->setAnimationState(PageTurnViewModel::AnimationState::needsTurn);
    PageTurnLogger().debug("Waiting for turn to finish, current stateIndex {}", m_stateIndex);
    int64_t index = m_stateIndex;
    std::weak_ptr<PageTurnController> weak = weakSelf();
    OsDispatchQueue::main()->after(pageTurnSeconds(m_viewModel->turnAnimationDuration()), [weak, index] {
        auto self = weak.lock();
        if (self && self->m_stateIndex == index) {
            self->m_viewModel->setAnimationState(std::nullopt);
            self->finishAnimation();
        } else {
            PageTurnLogger().debug("Skipping stale completion from turn");
        }
    });
}

void PageTurnController::finishAnimation()
{
    setState(State::idle());
}

// Drags.

void PageTurnController::dragStarted(OsPoint translation, OsPoint velocity)
{
    auto view = originView();
    if (!view) {
        PageTurnLogger().debug("Abandoning drag, no origin view");
        return;
    }
    auto current = state();
    std::optional<SpreadPaginationEntity> originSpread;
    std::shared_ptr<OsView> snapshot;
    if (auto const* resetting = current.get<State::Resetting>()) {
        originSpread = resetting->turn.originSpread;
        snapshot = resetting->turn.originSnapshot;
    } else {
        originSpread = m_locationController->currentSpread();
        snapshot = view->snapshotViewAfterScreenUpdates(false);
    }
    // Destinations are taken from the drag's origin: a drag caught during a
    // spring-back starts before the reset has moved the content back.
    std::optional<SpreadPaginationEntity> backward;
    std::optional<SpreadPaginationEntity> forward;
    if (originSpread) {
        backward = m_locationController->destination(*originSpread, LocationMovement::spreadBackward);
        forward = m_locationController->destination(*originSpread, LocationMovement::spreadForward);
    }
    std::optional<State::PreparingDrag> setup;
    if (originSpread)
        setup = State::PreparingDrag::make(*originSpread, view, backward, forward, translation.x, velocity.x);
    if (!setup) {
        PageTurnLogger().error("PreparingDrag values missing, cannot drag");
        setState(State::idle());
        return;
    }
    if (current.originSpread() && snapshot) {
        PageTurnLogger().info("Dragging while already doing something");
        m_viewModel->cancelResetAnimation();
        setState(State::Dragging { setup->originSpread, snapshot, view, setup->destinations, setup->translation, setup->velocity });
        return;
    }
    setState(std::move(*setup));
}

void PageTurnController::prepareDrag(State::PreparingDrag const& setup)
{
    auto snapshot = setup.originView ? setup.originView->snapshotViewAfterScreenUpdates(false) : nullptr;
    if (!snapshot) {
        PageTurnLogger().error("Couldnt get origin snapshot");
        advanceToDragging(std::nullopt);
        return;
    }
    // A cover keeps the live content hidden while the hand-off runs.
    if (auto cover = snapshot->snapshotViewAfterScreenUpdates(false)) {
        cover->setFrame(setup.originView->bounds());
        setup.originView->addSubview(cover);
        m_pageTurnSnapshotViews.insert(cover);
    }
    advanceToDragging(State::Dragging { setup.originSpread, snapshot, setup.originView, setup.destinations, setup.translation, setup.velocity });
}

void PageTurnController::removeCoverSnapshots()
{
    for (auto const& view : m_pageTurnSnapshotViews) {
        if (view->superview())
            view->removeFromSuperview();
    }
    m_pageTurnSnapshotViews.clear();
}

void PageTurnController::advanceToDragging(std::optional<State::Dragging> dragging)
{
    removeCoverSnapshots();
    if (!dragging) {
        setState(State::idle());
        return;
    }
    State::HideContent hide;
    hide.originSnapshot = dragging->originSnapshot;
    hide.nextStates.push_back(State(std::move(*dragging)));
    setState(std::move(hide));
}

void PageTurnController::followDrag(State::Dragging const& dragging)
{
    auto turn = dragging.turn(m_viewModel->direction(), nullptr, m_contentWidth);
    auto target = turn ? turn->destinationSpread : dragging.originSpread;
    auto current = m_locationController->currentSpread();
    if (current && target == *current)
        return;
    m_locationController->move(target);
    removeCoverSnapshots();
}

void PageTurnController::dragUpdated(OsPoint translation, OsPoint velocity)
{
    auto current = state();
    if (auto const* hide = current.get<State::HideContent>()) {
        auto const* next = current.nextState();
        if (!next || !next->get<State::Dragging>()) {
            PageTurnLogger().error("We cannot get a non-drag nextState when we are already dragging");
            return;
        }
        auto drag = *next->get<State::Dragging>();
        drag.translation = translation.x;
        drag.velocity = velocity.x;
        State::HideContent replaced { hide->originSnapshot, { State(std::move(drag)) } };
        setState(std::move(replaced));
        return;
    }
    if (auto const* dragging = current.get<State::Dragging>()) {
        auto drag = *dragging;
        drag.translation = translation.x;
        drag.velocity = velocity.x;
        setState(std::move(drag));
    }
}

void PageTurnController::dragEnded(OsPoint translation, OsPoint velocity, bool success)
{
    PageTurnLogger().info("Drag end with translation: {} velocity: {} success: {}", pointText(translation), pointText(velocity), success);
    dragUpdated(translation, velocity);
    auto current = state();
    std::optional<State::Dragging> drag;
    if (auto const* dragging = current.get<State::Dragging>()) {
        drag = *dragging;
    } else if (current.get<State::HideContent>()) {
        auto const* next = current.nextState();
        if (next && next->get<State::Dragging>())
            drag = *next->get<State::Dragging>();
        else
            PageTurnLogger().error("Unexpected drag next state {}", next ? next->description() : std::string(".idle"));
    } else {
        PageTurnLogger().error("Unexpected drag ending state {}", current.description());
    }

    if (drag) {
        if (success) {
            if (auto turning = State::Turning::make(*drag, m_viewModel->direction(), m_contentWidth)) {
                std::weak_ptr<PageTurnController> weak = weakSelf();
                auto direction = turning->turn.direction;
                pageTurnCounterActor()->async([weak, direction] {
                    if (auto self = weak.lock())
                        self->recordPageTurn(direction);
                });
                setState(std::move(*turning));
                return;
            }
        }
        if (auto resetting = State::Resetting::make(*drag, m_viewModel->direction(), m_contentWidth)) {
            setState(std::move(*resetting));
            return;
        }
    }

    if (auto origin = current.originSpread()) {
        PageTurnLogger().info("Aborting, moving back to {} from state {}", origin->description(), current.description());
        m_locationController->move(*origin);
        setState(State::idle());
        return;
    }
    PageTurnLogger().info("Drag failed, no reset possible.");
    setState(State::idle());
}

void PageTurnController::performReset(State::Resetting const& resetting)
{
    m_viewModel->setAnimationState(PageTurnViewModel::AnimationState::needsReset);
    int64_t index = m_stateIndex;
    auto current = m_locationController->currentSpread();
    if (!current || resetting.turn.originSpread != *current) {
        // Holds the controller until it has run.
        auto self = std::static_pointer_cast<PageTurnController>(shared_from_this());
        auto origin = resetting.turn.originSpread;
        OsDispatchQueue::main()->after(pageTurnSeconds(0.1), [self, index, origin] {
            if (self->m_stateIndex == index)
                self->m_locationController->move(origin);
            else
                PageTurnLogger().debug("Skipping stale completion from reset");
        });
    }
    double duration = PageTurnViewModel::springSettlingDuration(m_viewModel->springInitialVelocity());
    std::weak_ptr<PageTurnController> weak = weakSelf();
    OsDispatchQueue::main()->after(pageTurnSeconds(duration), [weak, index] {
        auto self = weak.lock();
        if (self && self->m_stateIndex == index) {
            self->m_viewModel->setAnimationState(std::nullopt);
            self->finishAnimation();
        } else {
            PageTurnLogger().debug("Skipping stale completion from reset end");
        }
    });
}

// Quick turns.

int64_t PageTurnController::pageTurned() const
{
    int64_t value = 0;
    pageTurnCounterActor()->sync([&] { value = m_pageTurned; });
    return value;
}

void PageTurnController::recordPageTurn(LocationMovement::Direction direction)
{
    m_pageTurned += direction == LocationMovement::Direction::forward ? 1 : -1;
    if (std::llabs(m_pageTurned) <= 4)
        return;
    if (m_engagementManager)
        m_engagementManager->reportReadingEvent("userQuicklyTurnedSeveralPages", OsDictionary { { "numberOfPage", OsValue(m_pageTurned) } });
    std::weak_ptr<PageTurnController> weak = weakSelf();
    OsDispatchQueue::main()->async([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_pageTurnedTimer)
            self->m_pageTurnedTimer->invalidate();
        std::weak_ptr<PageTurnController> inner = self;
        self->m_pageTurnedTimer = OsTimer::scheduledTimer(pageTurnSeconds(2.0), false, [inner](OsTimer& timer) {
            if (auto controller = inner.lock())
                controller->quicklyTurnedPagesTimerFired(timer);
        });
    });
}

void PageTurnController::quicklyTurnedPagesTimerFired(OsTimer&)
{
    // The count belongs to the counter's queue.
    std::weak_ptr<PageTurnController> weak = weakSelf();
    pageTurnCounterActor()->async([weak] {
        if (auto self = weak.lock())
            self->m_pageTurned = 0;
    });
}
