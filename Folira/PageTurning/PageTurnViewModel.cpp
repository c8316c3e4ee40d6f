#include "PageTurnViewModel.h"

#include "OsDevice.h"
#include "OsTimingParameters.h"
#include "OsView.h"
#include "PageTurnLog.h"

#include <cmath>

std::string descriptionOf(PageTurnViewModel::AnimationState state)
{
    switch (state) {
    case PageTurnViewModel::AnimationState::needsTurn:
        return "needsTurn";
    case PageTurnViewModel::AnimationState::performingTurn:
        return "performingTurn";
    case PageTurnViewModel::AnimationState::needsReset:
        return "needsReset";
    case PageTurnViewModel::AnimationState::performingReset:
        return "performingReset";
    }
    return "needsTurn";
}

bool PageTurnViewModel::State::operator==(State const& other) const
{
    if (preparing() && other.preparing())
        return true;
    if (isIdle() && other.isIdle())
        return true;
    if (active() && other.active())
        return *active() == *other.active();
    return false;
}

std::string PageTurnViewModel::State::description() const
{
    if (preparing())
        return "preparing";
    if (auto const* a = active())
        return "<Active: " + (a->animationState ? descriptionOf(*a->animationState) : std::string("animationState nil")) + ">";
    return "idle";
}

std::shared_ptr<PageTurnViewModel> PageTurnViewModel::create(PageProgressDirection direction, PageTurnStyle style, State state)
{
    return std::shared_ptr<PageTurnViewModel>(new PageTurnViewModel(direction, style, std::move(state)));
}

PageTurnViewModel::PageTurnViewModel(PageProgressDirection direction, PageTurnStyle style, State state)
    : m_direction(direction)
    , m_animateOffsets(style == PageTurnStyle::slide)
    , m_pageTurnStyle(style)
    , m_state(this, std::move(state))
{
}

double PageTurnViewModel::orientationSign() const
{
    double a = OsDevice::layoutDirection() == OsUserInterfaceLayoutDirection::RightToLeft ? -1 : 1;
    double b = m_direction == PageProgressDirection::rightToLeft ? -1 : 1;
    return a * b;
}

double PageTurnViewModel::parallaxDistance() const
{
    auto current = state();
    if (auto const* a = current.active(); a && a->isCompactWidth)
        return 68;
    return 220;
}

double PageTurnViewModel::turnProgress() const
{
    auto current = state();
    auto const* a = current.active();
    if (!a)
        return 0;
    if (!a->animationState)
        return a->turn.progress;
    switch (*a->animationState) {
    case AnimationState::needsTurn:
    case AnimationState::needsReset:
        return a->turn.progress;
    case AnimationState::performingTurn:
        return 1;
    case AnimationState::performingReset:
        return 0;
    }
    return 0;
}

PageTurnViewModel::DestinationLayout PageTurnViewModel::destinationLayout() const
{
    auto current = state();
    auto const* a = current.active();
    if (!a)
        return { 0, 1, 0, 0 };
    double p = turnProgress();
    double s = orientationSign();
    bool forward = a->turn.direction == LocationMovement::Direction::forward;
    double edge = forward ? -0.5 * s : 0.5 * s;
    if (!m_animateOffsets)
        return { 0, p, edge, 2 };
    if (forward)
        return { s * parallaxDistance() * (1 - p), 1, edge, 0 };
    return { -s * a->contentWidth * (1 - p), 1, edge, 2 };
}

PageTurnViewModel::OriginLayout PageTurnViewModel::originLayout() const
{
    auto current = state();
    if (auto const* preparing = current.preparing())
        return { 0, preparing->originSnapshot, m_animateOffsets ? 4.0 : 0.0 };
    auto const* a = current.active();
    if (!a)
        return { 0, nullptr, 0 };
    if (!m_animateOffsets)
        return { 0, a->turn.originSnapshot, 0 };
    double p = turnProgress();
    double s = orientationSign();
    if (a->turn.direction == LocationMovement::Direction::forward)
        return { -s * a->contentWidth * p, a->turn.originSnapshot, 2 };
    return { s * parallaxDistance() * p, a->turn.originSnapshot, 0 };
}

double PageTurnViewModel::springInitialVelocity() const
{
    auto current = state();
    auto const* a = current.active();
    if (!a)
        return 0;
    auto origin = originLayout();
    if (!origin.originView || std::abs(origin.offset) <= 1)
        return 0;
    return a->turn.velocity / origin.offset;
}

double PageTurnViewModel::springSettlingDuration(double initialVelocity)
{
    return OsSpringAnimation(springMass, springStiffness, springDamping, initialVelocity).settlingDuration();
}

double PageTurnViewModel::turnAnimationDuration() const
{
    if (m_pageTurnStyle == PageTurnStyle::none)
        return PageTurnStyles::noneAnimationDuration;
    return springSettlingDuration(springInitialVelocity());
}

void PageTurnViewModel::setAnimationState(std::optional<AnimationState> animationState)
{
    auto current = state();
    if (auto const* a = current.active()) {
        auto active = *a;
        active.animationState = animationState;
        setState(State::active(std::move(active)));
        return;
    }
    setState(State::idle());
}

void PageTurnViewModel::cancelResetAnimation()
{
    PageTurnLogger().info("Cancel reset animation");
    setAnimationState(std::nullopt);
}
