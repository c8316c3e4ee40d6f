#pragma once

#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"
#include "PageProgressDirection.h"
#include "PageTurnControllerState.h"
#include "PageTurnStyle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the page-turn view shows, as the page-turn controller sets it: the
// origin snapshot being put on screen, an active turn with its animation
// phase, or nothing; and where the two pages sit for the current progress.
class PageTurnViewModel : public OsObject, public OsObservableObject {
public:
    struct State {
        enum class AnimationState { needsTurn, performingTurn, needsReset, performingReset };
        struct Preparing {
            PageTurnControllerState::View originSnapshot;
            // Continues the controller's flow once the snapshot is on screen.
            std::function<void()> completion;
        };
        struct Active {
            double contentWidth { 0 };
            bool isCompactWidth { false };
            PageTurnControllerState::Turn turn;
            std::optional<AnimationState> animationState;
            bool operator==(Active const&) const = default;
        };
        struct Idle { };
        std::variant<Preparing, Active, Idle> value { Idle {} };

        static State idle() { return {}; }
        static State preparing(PageTurnControllerState::View snapshot, std::function<void()> completion)
        {
            return State { Preparing { std::move(snapshot), std::move(completion) } };
        }
        static State active(Active active) { return State { std::move(active) }; }
        Preparing const* preparing() const { return std::get_if<Preparing>(&value); }
        Active const* active() const { return std::get_if<Active>(&value); }
        bool isIdle() const { return std::holds_alternative<Idle>(value); }
        // Two preparing states are equal whatever they hold.
        bool operator==(State const&) const;
        std::string description() const;
    };
    using AnimationState = State::AnimationState;

    struct DestinationLayout {
        double offset { 0 };
        double opacity { 1 };
        double shadowEdge { 0 };
        double zOrder { 0 };
    };
    struct OriginLayout {
        double offset { 0 };
        PageTurnControllerState::View originView;
        double zOrder { 0 };
    };

    static constexpr double springMass = 1.0;
    static constexpr double springStiffness = 300.0;
    static constexpr double springDamping = 35.0;

    static std::shared_ptr<PageTurnViewModel> create(PageProgressDirection, PageTurnStyle, State = State::idle());

    PageProgressDirection direction() const { return m_direction; }
    bool animateOffsets() const { return m_animateOffsets; }
    void setAnimateOffsets(bool value) { m_animateOffsets = value; }
    PageTurnStyle pageTurnStyle() const { return m_pageTurnStyle; }
    void setPageTurnStyle(PageTurnStyle style) { m_pageTurnStyle = style; }
    State state() const { return m_state.value(); }
    void setState(State state) { m_state.set(std::move(state)); }
    OsPublisher<State> statePublisher() const { return m_state.publisher(); }

    double turnProgress() const;
    DestinationLayout destinationLayout() const;
    OriginLayout originLayout() const;
    double springInitialVelocity() const;
    // The settling time of the turn spring; the fixed time of the "none" style.
    double turnAnimationDuration() const;
    void setAnimationState(std::optional<AnimationState>);
    void cancelResetAnimation();
    // -1 or +1: the interface's layout direction times the book's progression.
    double orientationSign() const;
    // The settling time of the turn spring with the given initial velocity.
    static double springSettlingDuration(double initialVelocity);

    std::string className() const override { return "PageTurnViewModel"; }

private:
    PageTurnViewModel(PageProgressDirection, PageTurnStyle, State);
    double parallaxDistance() const;

    PageProgressDirection m_direction;
    bool m_animateOffsets;
    PageTurnStyle m_pageTurnStyle;
    OsPublished<State> m_state;
};

std::string descriptionOf(PageTurnViewModel::AnimationState);
