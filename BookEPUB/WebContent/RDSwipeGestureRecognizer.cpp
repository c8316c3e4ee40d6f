#include "RDSwipeGestureRecognizer.h"

#include "OsView.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<RDSwipeGestureRecognizer> RDSwipeGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<RDSwipeGestureRecognizer>(new RDSwipeGestureRecognizer());
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

OsPoint RDSwipeGestureRecognizer::locationInView(OsView const* target) const
{
    auto own = view();
    if (!own || !target || target == own.get())
        return m_startLocation;
    return own->convertPointToView(m_startLocation, target);
}

std::string RDSwipeGestureRecognizer::description() const
{
    std::string text = "<RDSwipeGestureRecognizer";
    if (numberOfTouchesRequired != 1)
        text += "; numberOfTouchesRequired = " + std::to_string(numberOfTouchesRequired);
    std::string names;
    std::pair<uint64_t, char const*> const all[] = { { Right, "right" }, { Left, "left" }, { Up, "up" }, { Down, "down" } };
    for (auto const& [bit, name] : all) {
        if (direction & bit)
            names += (names.empty() ? "" : ",") + std::string(name);
    }
    return text + "; direction = " + names + ">";
}

RDSwipeGestureRecognizer::Check RDSwipeGestureRecognizer::checkMovement(double dx, double dy, double elapsed) const
{
    double t = std::min(std::max(elapsed, 0.0), 0.5);
    double minimumFactor = 1 - t * (1 - rateOfMinimumMovementDecay);
    double maximumFactor = 1 - t * (1 - rateOfMaximumMovementDecay);
    auto scaled = [](double value, double factor) { return value == double(FLT_MAX) ? value : value * factor; };
    double minPrimary = scaled(minimumPrimaryMovement, minimumFactor);
    double minSecondary = scaled(minimumSecondaryMovement, minimumFactor);
    double maxPrimary = scaled(maximumPrimaryMovement, maximumFactor);
    double maxSecondary = scaled(maximumSecondaryMovement, maximumFactor);
    uint64_t horizontal = direction & (Right | Left);
    uint64_t vertical = direction & (Up | Down);
    if ((horizontal == Right && dx < 0) || (horizontal == Left && dx > 0) || (vertical == Up && dy > 0) || (vertical == Down && dy < 0))
        return Check::Failed;
    Check result = Check::Undecided;
    if (horizontal) {
        if (std::fabs(dx) > maxPrimary || std::fabs(dy) > maxSecondary)
            return Check::Failed;
        if (std::fabs(dx) >= minPrimary && std::fabs(dy) >= minSecondary)
            result = Check::Recognized;
    }
    if (vertical) {
        if (std::fabs(dy) > maxPrimary || std::fabs(dx) > maxSecondary)
            return result == Check::Recognized ? result : Check::Failed;
        if (std::fabs(dy) >= minPrimary && std::fabs(dx) >= minSecondary)
            result = Check::Recognized;
    }
    return result;
}

void RDSwipeGestureRecognizer::touchesBegan(OsTouchSet const& touches, OsEvent const& event)
{
    OsGestureRecognizer::touchesBegan(touches, event);
    if (m_failed)
        return;
    for (auto const& touch : touches) {
        bool known = std::any_of(m_tracked.begin(), m_tracked.end(), [&](Tracked const& t) { return t.touch == touch; });
        if (!known)
            m_tracked.push_back({ touch, touch->locationInView(nullptr), touch->timestamp() });
    }
    OsPoint sum;
    int count = 0;
    for (auto const& tracked : m_tracked) {
        if (tracked.touch->phase() == OsTouchPhase::Ended || tracked.touch->phase() == OsTouchPhase::Cancelled)
            continue;
        auto location = tracked.touch->locationInView(view().get());
        sum.x += location.x;
        sum.y += location.y;
        ++count;
    }
    m_startLocation = count ? OsPoint { sum.x / count, sum.y / count } : OsPointZero;
}

void RDSwipeGestureRecognizer::touchesMoved(OsTouchSet const& touches, OsEvent const& event)
{
    OsGestureRecognizer::touchesMoved(touches, event);
    if (m_tracked.size() < numberOfTouchesRequired) {
        setState(OsGestureRecognizerState::Failed);
        return;
    }
    if (m_failed)
        return;
    bool recognized = false;
    bool failed = false;
    auto own = view();
    for (auto const& tracked : m_tracked) {
        auto now = tracked.touch->locationInView(nullptr);
        double dx = now.x - tracked.start.x;
        double dy = now.y - tracked.start.y;
        if (own && own->window()) {
            auto moved = own->convertPointFromView({ dx, dy }, nullptr);
            auto origin = own->convertPointFromView(OsPointZero, nullptr);
            dx = moved.x - origin.x;
            dy = moved.y - origin.y;
        }
        if (std::hypot(dx, dy) <= 10)
            continue;
        auto check = checkMovement(dx, dy, tracked.touch->timestamp() - tracked.startTime);
        recognized = recognized || check == Check::Recognized;
        failed = failed || check == Check::Failed;
    }
    if (recognized)
        setState(OsGestureRecognizerState::Ended);
    else if (failed)
        setState(OsGestureRecognizerState::Failed);
}

void RDSwipeGestureRecognizer::forget(OsTouchSet const& touches)
{
    std::erase_if(m_tracked, [&](Tracked const& t) { return std::find(touches.begin(), touches.end(), t.touch) != touches.end(); });
    if (!m_tracked.empty())
        m_failed = true;
    else if (state() == OsGestureRecognizerState::Possible)
        setState(OsGestureRecognizerState::Failed);
}

void RDSwipeGestureRecognizer::touchesEnded(OsTouchSet const& touches, OsEvent const& event)
{
    OsGestureRecognizer::touchesEnded(touches, event);
    forget(touches);
}

void RDSwipeGestureRecognizer::touchesCancelled(OsTouchSet const& touches, OsEvent const& event)
{
    OsGestureRecognizer::touchesCancelled(touches, event);
    forget(touches);
}

void RDSwipeGestureRecognizer::reset()
{
    OsGestureRecognizer::reset();
    m_startLocation = OsPointZero;
    m_failed = false;
    m_tracked.clear();
}
