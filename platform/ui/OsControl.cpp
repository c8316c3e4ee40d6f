#include "OsControl.h"

#include <algorithm>

void OsControl::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        m_highlighted = false;
        m_tracking = false;
        m_trackingTouch.reset();
    }
}

OsControlState OsControl::state() const
{
    OsControlState state = OsControlStateNormal;
    if (m_highlighted)
        state |= OsControlStateHighlighted;
    if (!m_enabled)
        state |= OsControlStateDisabled;
    if (m_selected)
        state |= OsControlStateSelected;
    return state;
}

uint64_t OsControl::addActionForControlEvents(std::function<void(OsControl&, OsEvent const*)> handler, OsControlEvents events)
{
    if (!handler)
        return 0;
    uint64_t token = m_nextToken++;
    m_targets.push_back({ token, events, std::move(handler) });
    return token;
}

void OsControl::removeActionForToken(uint64_t token)
{
    std::erase_if(m_targets, [&](Target const& target) { return target.token == token; });
}

bool OsControl::sendActionsForControlEvents(OsControlEvents events, OsEvent const* event)
{
    if (!m_enabled)
        return false;
    auto keepAlive = sharedAs<OsControl>();
    auto targets = m_targets;
    for (auto& target : targets) {
        if (target.events & events)
            target.handler(*this, event);
    }
    return true;
}

bool OsControl::isTouchInside(OsTouch const& touch) const
{
    auto area = bounds().insetBy(-trackingSlop, -trackingSlop);
    return area.contains(touch.locationInView(this));
}

void OsControl::touchesBegan(OsTouchSet const& touches, OsEvent const* event)
{
    if (!m_enabled || m_tracking || touches.empty())
        return;
    auto const& touch = touches.front();
    m_trackingTouch = touch;
    m_tracking = true;
    m_wasInside = true;
    m_highlighted = true;
    didBeginTracking(*touch);
    sendActionsForControlEvents(touch->tapCount() > 1 ? (OsControlEventTouchDown | OsControlEventTouchDownRepeat) : OsControlEventTouchDown, event);
}

void OsControl::touchesMoved(OsTouchSet const& touches, OsEvent const* event)
{
    auto touch = m_trackingTouch.lock();
    if (!m_tracking || !touch || std::find(touches.begin(), touches.end(), touch) == touches.end())
        return;
    bool inside = isTouchInside(*touch);
    m_highlighted = inside;
    didContinueTracking(*touch);
    OsControlEvents events = inside ? OsControlEventTouchDragInside : OsControlEventTouchDragOutside;
    if (inside != m_wasInside)
        events |= inside ? OsControlEventTouchDragEnter : OsControlEventTouchDragExit;
    m_wasInside = inside;
    sendActionsForControlEvents(events, event);
}

void OsControl::touchesEnded(OsTouchSet const& touches, OsEvent const* event)
{
    auto touch = m_trackingTouch.lock();
    if (!m_tracking || !touch || std::find(touches.begin(), touches.end(), touch) == touches.end())
        return;
    bool inside = isTouchInside(*touch);
    m_tracking = false;
    m_highlighted = false;
    m_trackingTouch.reset();
    didEndTracking(touch.get(), inside);
    if (inside)
        sendActionsForControlEvents(primaryControlEvents(), event);
    else
        sendActionsForControlEvents(OsControlEventTouchUpOutside, event);
}

void OsControl::touchesCancelled(OsTouchSet const& touches, OsEvent const* event)
{
    auto touch = m_trackingTouch.lock();
    if (!m_tracking || !touch || std::find(touches.begin(), touches.end(), touch) == touches.end())
        return;
    m_tracking = false;
    m_highlighted = false;
    m_trackingTouch.reset();
    didEndTracking(touch.get(), false);
    sendActionsForControlEvents(OsControlEventTouchCancel, event);
}
