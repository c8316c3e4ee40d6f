#include "OsSwipeGestureRecognizer.h"

#include <cmath>

std::shared_ptr<OsSwipeGestureRecognizer> OsSwipeGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<OsSwipeGestureRecognizer>(new OsSwipeGestureRecognizer);
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

void OsSwipeGestureRecognizer::touchesBegan(OsTouchSet const&, OsEvent const& event)
{
    if (numberOfTouches() > m_touchesRequired) {
        setState(OsGestureRecognizerState::Failed);
        return;
    }
    m_start = locationInView(nullptr);
    m_startTime = event.timestamp();
}

void OsSwipeGestureRecognizer::touchesMoved(OsTouchSet const&, OsEvent const& event)
{
    if (state() != OsGestureRecognizerState::Possible || numberOfTouches() != m_touchesRequired)
        return;
    OsPoint now = locationInView(nullptr);
    double dx = now.x - m_start.x;
    double dy = now.y - m_start.y;
    if (event.timestamp() - m_startTime > maximumDuration) {
        setState(OsGestureRecognizerState::Failed);
        return;
    }
    struct Axis {
        OsSwipeGestureRecognizerDirection direction;
        double along;
        double across;
    };
    Axis const axes[] = {
        { OsSwipeGestureRecognizerDirectionRight, dx, dy },
        { OsSwipeGestureRecognizerDirectionLeft, -dx, dy },
        { OsSwipeGestureRecognizerDirectionDown, dy, dx },
        { OsSwipeGestureRecognizerDirectionUp, -dy, dx },
    };
    for (auto const& axis : axes) {
        if (!(m_direction & axis.direction))
            continue;
        if (axis.along >= minimumDistance && std::abs(axis.across) < axis.along * 0.5) {
            setState(OsGestureRecognizerState::Ended);
            return;
        }
    }
    // Going clearly the wrong way ends the chance.
    bool anyPossible = false;
    for (auto const& axis : axes)
        if ((m_direction & axis.direction) && axis.along > -OsTouch::tapDistance && std::abs(axis.across) < std::max(minimumDistance, axis.along))
            anyPossible = true;
    if (!anyPossible)
        setState(OsGestureRecognizerState::Failed);
}

void OsSwipeGestureRecognizer::touchesEnded(OsTouchSet const&, OsEvent const&)
{
    if (state() == OsGestureRecognizerState::Possible && hasAllTouchesEnded())
        setState(OsGestureRecognizerState::Failed);
}
