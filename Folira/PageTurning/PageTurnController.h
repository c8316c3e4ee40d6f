#pragma once

#include "OsImage.h"
#include "BookContentView.h"
#include "OsAnyCancellable.h"
#include "OsGeometry.h"
#include "OsObject.h"
#include "OsPublished.h"
#include "PageProgressDirection.h"
#include "PageTurnControllerState.h"
#include "PageTurnViewModel.h"

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BETestDriver;
class EngagementManager;
class LocationControlling;
class OsTimer;
class OsView;
class ReadingSettingsProviding;

// Turns the pages of a paginated book with an animation (the slide and
// none styles, and curl while no curl controller is present): a state
// machine whose every applied assignment runs the new state's side effects,
// reports the phase to the test driver and feeds the view model. Delayed
// completions carry the state index they were scheduled at and do nothing
// once it moved on. Drags follow the finger and end by the commit test in
// a turn, a spring-back or a return to the origin. Main thread only.
class PageTurnController : public OsObject, public BookContentSnapshotDelegate {
public:
    using State = PageTurnControllerState;
    enum class TestDriverState : int64_t { idle = 0, setup = 1, animate = 2 };

    static std::shared_ptr<PageTurnController> create(std::shared_ptr<LocationControlling>, std::shared_ptr<BETestDriver>,
        PageProgressDirection, bool isCompactWidth, std::shared_ptr<EngagementManager>, std::shared_ptr<ReadingSettingsProviding>,
        double contentWidth);
    ~PageTurnController() override;

    void turn(LocationMovement const&, bool animated);
    void turn(SpreadPaginationEntity const&, bool animated);
    void dragStarted(OsPoint translation, OsPoint velocity);
    void dragUpdated(OsPoint translation, OsPoint velocity);
    void dragEnded(OsPoint translation, OsPoint velocity, bool success);

    State state() const { return m_state.value(); }
    OsPublisher<State> statePublisher() const { return m_state.publisher(); }
    int64_t stateIndex() const { return m_stateIndex; }
    TestDriverState testDriverState() const { return m_testDriverState; }
    std::shared_ptr<PageTurnViewModel> const& viewModel() const { return m_viewModel; }
    std::shared_ptr<LocationControlling> const& locationController() const { return m_locationController; }
    bool isCompactWidth() const { return m_isCompactWidth; }
    void setIsCompactWidth(bool);
    double contentWidth() const { return m_contentWidth; }
    void setContentWidth(double);
    std::set<std::shared_ptr<OsView>> const& pageTurnSnapshotViews() const { return m_pageTurnSnapshotViews; }
    // The quick-turn count, read through the counter's queue.
    int64_t pageTurned() const;
    std::shared_ptr<OsTimer> pageTurnedTimer() const { return m_pageTurnedTimer; }

    // Counts one committed drag turn; runs on the counter's queue.
    void recordPageTurn(LocationMovement::Direction);
    void quicklyTurnedPagesTimerFired(OsTimer&);

    // BookContentSnapshotDelegate.
    bool isPreparingPageTurn() const override { return isPreparingSnapshot(); }
    bool isPreparingSnapshot() const;
    std::shared_ptr<ViewControllerProvider> contentViewControllerProvider() const override { return m_contentViewControllerProvider; }
    void setContentViewControllerProvider(std::shared_ptr<ViewControllerProvider> provider) override
    {
        m_contentViewControllerProvider = std::move(provider);
    }

    std::string className() const override { return "PageTurnController"; }

private:
    PageTurnController(std::shared_ptr<LocationControlling>, std::shared_ptr<BETestDriver>, PageProgressDirection, bool,
        std::shared_ptr<EngagementManager>, std::shared_ptr<ReadingSettingsProviding>, double);
    std::weak_ptr<PageTurnController> weakSelf() { return std::static_pointer_cast<PageTurnController>(shared_from_this()); }
    void setState(State);
    void applyState(State const& oldState);
    void stepTestDriver(TestDriverState);
    void turn(LocationMovement::Direction, SpreadPaginationEntity const& destination, bool animated);
    void prepareTurn(State::PreparingTurn const&);
    void advanceToTurning(State::Turning);
    void updateViewModelState();
    void handOffContent();
    void performTurn(State::Turning const&);
    void finishAnimation();
    void prepareDrag(State::PreparingDrag const&);
    void advanceToDragging(std::optional<State::Dragging>);
    void followDrag(State::Dragging const&);
    void performReset(State::Resetting const&);
    void removeCoverSnapshots();
    std::shared_ptr<OsView> originView() const;

    std::shared_ptr<LocationControlling> m_locationController;
    std::shared_ptr<BETestDriver> m_testDriver;
    std::shared_ptr<EngagementManager> m_engagementManager;
    std::shared_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    std::shared_ptr<PageTurnViewModel> m_viewModel;
    std::shared_ptr<ViewControllerProvider> m_contentViewControllerProvider;
    std::shared_ptr<std::atomic<bool>> m_timeoutAdvance;
    int64_t m_pageTurned { 0 };
    std::set<std::shared_ptr<OsView>> m_pageTurnSnapshotViews;
    std::shared_ptr<OsTimer> m_pageTurnedTimer;
    std::vector<OsAnyCancellable> m_cancellables;
    bool m_isCompactWidth;
    double m_contentWidth;
    int64_t m_stateIndex { 0 };
    OsPublished<State> m_state;
    TestDriverState m_testDriverState { TestDriverState::idle };
};

std::string descriptionOf(PageTurnController::TestDriverState);
std::optional<PageTurnController::TestDriverState> PageTurnControllerTestDriverStateFromRawValue(int64_t);
