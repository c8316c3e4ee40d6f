#include "OsEventDriver.h"

#include "OsWindow.h"

#include <algorithm>

OsEventDriver::OsEventDriver(std::shared_ptr<OsWindow> window, OsTouchType type)
    : m_window(std::move(window))
    , m_type(type)
    , m_now(OsClock::now())
{
}

OsTimePoint OsEventDriver::advance(double seconds)
{
    if (seconds <= 0)
        return m_now = std::max(m_now, OsClock::now());
    if (OsClock::isVirtual())
        OsClock::advance(OsSeconds(seconds));
    m_now = std::max(m_now + OsSeconds(seconds), OsClock::now());
    return m_now;
}

void OsEventDriver::send(std::vector<std::shared_ptr<OsTouch>> const& touches)
{
    m_window->sendEvent(OsEvent::touchesEvent(touches, m_now));
}

std::shared_ptr<OsTouch> OsEventDriver::touchDown(OsPoint location, int64_t tapCount)
{
    advance(0);
    auto touch = OsTouch::create(m_type, location, m_window, m_now, tapCount);
    send({ touch });
    return touch;
}

void OsEventDriver::touchMove(std::shared_ptr<OsTouch> const& touch, OsPoint location, double afterSeconds)
{
    touchesMove({ touch }, { location }, afterSeconds);
}

void OsEventDriver::touchesMove(std::vector<std::shared_ptr<OsTouch>> const& touches, std::vector<OsPoint> const& locations, double afterSeconds)
{
    auto time = advance(afterSeconds);
    for (size_t i = 0; i < touches.size() && i < locations.size(); ++i)
        touches[i]->update(OsTouchPhase::Moved, locations[i], time);
    send(touches);
}

void OsEventDriver::touchUp(std::shared_ptr<OsTouch> const& touch, double afterSeconds)
{
    auto time = advance(afterSeconds);
    touch->update(OsTouchPhase::Ended, touch->locationInWindow(), time);
    send({ touch });
}

void OsEventDriver::touchCancel(std::shared_ptr<OsTouch> const& touch)
{
    auto time = advance(0);
    touch->update(OsTouchPhase::Cancelled, touch->locationInWindow(), time);
    send({ touch });
}

void OsEventDriver::tap(OsPoint location, int64_t count)
{
    for (int64_t i = 1; i <= count; ++i) {
        if (i > 1)
            advance(0.1);
        auto touch = touchDown(location, i);
        touchUp(touch, 0.05);
    }
}

std::shared_ptr<OsTouch> OsEventDriver::drag(OsPoint from, OsPoint to, double duration, int steps, bool lift)
{
    steps = std::max(1, steps);
    auto touch = touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        double t = double(i) / steps;
        touchMove(touch, { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t }, duration / steps);
    }
    if (lift)
        touchUp(touch, 0);
    return touch;
}

void OsEventDriver::longPress(OsPoint location, double duration)
{
    auto touch = touchDown(location);
    touchUp(touch, duration);
}

void OsEventDriver::pressKey(OsKey const& key)
{
    auto press = OsPress::create(key, advance(0));
    m_window->sendEvent(OsEvent::pressesEvent({ press }, m_now));
    press->update(OsPressPhase::Ended, advance(0.05));
    m_window->sendEvent(OsEvent::pressesEvent({ press }, m_now));
}

void OsEventDriver::hover(OsPoint location)
{
    auto time = advance(0.016);
    if (!m_hoverPointer || m_hoverPointer->phase() == OsTouchPhase::Ended)
        m_hoverPointer = OsTouch::create(OsTouchType::Pointer, location, m_window, time);
    else
        m_hoverPointer->update(OsTouchPhase::Moved, location, time);
    m_window->sendEvent(OsEvent::hoverEvent(m_hoverPointer, time));
}

void OsEventDriver::hoverExit()
{
    if (!m_hoverPointer)
        return;
    auto time = advance(0.016);
    m_hoverPointer->update(OsTouchPhase::Ended, m_hoverPointer->locationInWindow(), time);
    m_window->sendEvent(OsEvent::hoverEvent(m_hoverPointer, time));
    m_hoverPointer.reset();
}

void OsEventDriver::scroll(OsPoint location, OsPoint delta)
{
    auto time = advance(0.016);
    auto pointer = OsTouch::create(OsTouchType::Pointer, location, m_window, time);
    m_window->sendEvent(OsEvent::scrollEvent(pointer, delta, time));
}
