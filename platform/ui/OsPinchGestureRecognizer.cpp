#include "OsPinchGestureRecognizer.h"

#include "OsView.h"

#include <cmath>

std::shared_ptr<OsPinchGestureRecognizer> OsPinchGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<OsPinchGestureRecognizer>(new OsPinchGestureRecognizer);
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

double OsPinchGestureRecognizer::currentDistance() const
{
    if (numberOfTouches() < 2)
        return 0;
    auto a = touches()[0]->locationInWindow();
    auto b = touches()[1]->locationInWindow();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void OsPinchGestureRecognizer::touchesBegan(OsTouchSet const&, OsEvent const& event)
{
    if (numberOfTouches() > 2 && state() == OsGestureRecognizerState::Possible) {
        setState(OsGestureRecognizerState::Failed);
        return;
    }
    if (numberOfTouches() == 2) {
        m_startDistance = m_distance = m_scaleBase = currentDistance();
        m_lastTime = event.timestamp();
    }
}

void OsPinchGestureRecognizer::touchesMoved(OsTouchSet const&, OsEvent const& event)
{
    if (numberOfTouches() < 2 || m_startDistance <= 0)
        return;
    double distance = currentDistance();
    double previousScale = m_scale;
    if (state() == OsGestureRecognizerState::Possible) {
        if (std::abs(distance - m_startDistance) <= OsTouch::tapDistance)
            return;
        m_scaleBase = m_startDistance;
        m_scale = 1;
        previousScale = 1;
    }
    double newScale = m_scaleBase > 0 ? m_scale * (distance / (m_distance > 0 ? m_distance : distance)) : 1;
    m_distance = distance;
    m_scale = newScale;
    double dt = event.timestamp() - m_lastTime;
    m_velocity = dt > 0 ? (m_scale - previousScale) / dt : 0;
    m_lastTime = event.timestamp();
    setState(state() == OsGestureRecognizerState::Possible ? OsGestureRecognizerState::Began : OsGestureRecognizerState::Changed);
}

void OsPinchGestureRecognizer::touchesEnded(OsTouchSet const&, OsEvent const&)
{
    if (state() == OsGestureRecognizerState::Began || state() == OsGestureRecognizerState::Changed)
        setState(OsGestureRecognizerState::Ended);
    else if (hasAllTouchesEnded())
        setState(OsGestureRecognizerState::Failed);
}

void OsPinchGestureRecognizer::reset()
{
    OsGestureRecognizer::reset();
    m_scale = 1;
    m_startDistance = m_distance = m_scaleBase = 0;
    m_velocity = 0;
}

std::shared_ptr<OsHoverGestureRecognizer> OsHoverGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<OsHoverGestureRecognizer>(new OsHoverGestureRecognizer);
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

void OsHoverGestureRecognizer::hoverEvent(OsTouch& pointer, OsEvent const&)
{
    m_pointer = pointer.sharedAs<OsTouch>();
    switch (pointer.phase()) {
    case OsTouchPhase::Began:
        setState(OsGestureRecognizerState::Began);
        break;
    case OsTouchPhase::Moved:
    case OsTouchPhase::Stationary:
        if (state() == OsGestureRecognizerState::Began || state() == OsGestureRecognizerState::Changed)
            setState(OsGestureRecognizerState::Changed);
        break;
    case OsTouchPhase::Ended:
    case OsTouchPhase::Cancelled:
        if (state() == OsGestureRecognizerState::Began || state() == OsGestureRecognizerState::Changed)
            setState(OsGestureRecognizerState::Ended);
        break;
    }
}

OsPoint OsHoverGestureRecognizer::locationInView(OsView const* view) const
{
    auto pointer = m_pointer.lock();
    return pointer ? pointer->locationInView(view) : OsGestureRecognizer::locationInView(view);
}
