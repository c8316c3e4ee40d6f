#pragma once

#include "OsView.h"

#include <cstdint>
#include <functional>
#include <vector>

using OsControlEvents = uint64_t;
inline constexpr OsControlEvents OsControlEventTouchDown = 1 << 0;
inline constexpr OsControlEvents OsControlEventTouchDownRepeat = 1 << 1;
inline constexpr OsControlEvents OsControlEventTouchDragInside = 1 << 2;
inline constexpr OsControlEvents OsControlEventTouchDragOutside = 1 << 3;
inline constexpr OsControlEvents OsControlEventTouchDragEnter = 1 << 4;
inline constexpr OsControlEvents OsControlEventTouchDragExit = 1 << 5;
inline constexpr OsControlEvents OsControlEventTouchUpInside = 1 << 6;
inline constexpr OsControlEvents OsControlEventTouchUpOutside = 1 << 7;
inline constexpr OsControlEvents OsControlEventTouchCancel = 1 << 8;
inline constexpr OsControlEvents OsControlEventValueChanged = 1 << 12;
inline constexpr OsControlEvents OsControlEventPrimaryActionTriggered = 1 << 13;

using OsControlState = uint64_t;
inline constexpr OsControlState OsControlStateNormal = 0;
inline constexpr OsControlState OsControlStateHighlighted = 1 << 0;
inline constexpr OsControlState OsControlStateDisabled = 1 << 1;
inline constexpr OsControlState OsControlStateSelected = 1 << 2;

// A view that turns touches into control events: touch down, drags in and
// out, touch up inside or outside, cancel. A touch counts as inside while it
// is within the bounds grown by the tracking slop. Handlers run in the order
// added; a disabled control takes no touches and sends nothing.
class OsControl : public OsView {
public:
    static constexpr double trackingSlop = 70;

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    bool isTracking() const { return m_tracking; }
    OsControlState state() const;

    // Returns a token for removeActionForToken.
    uint64_t addActionForControlEvents(std::function<void(OsControl&, OsEvent const*)> handler, OsControlEvents events);
    void removeActionForToken(uint64_t token);
    // Runs the handlers registered for any of the events; false when the
    // control is disabled.
    bool sendActionsForControlEvents(OsControlEvents events, OsEvent const* event = nullptr);
    // The event a control's primary action answers to: touch up inside for
    // buttons, value changed for value controls.
    virtual OsControlEvents primaryControlEvents() const { return OsControlEventTouchUpInside | OsControlEventPrimaryActionTriggered; }

    void touchesBegan(OsTouchSet const&, OsEvent const*) override;
    void touchesMoved(OsTouchSet const&, OsEvent const*) override;
    void touchesEnded(OsTouchSet const&, OsEvent const*) override;
    void touchesCancelled(OsTouchSet const&, OsEvent const*) override;

protected:
    explicit OsControl(OsRect frame) : OsView(frame) { }
    // Subclass hooks while a touch tracks the control.
    virtual void didBeginTracking(OsTouch const&) { }
    virtual void didContinueTracking(OsTouch const&) { }
    virtual void didEndTracking(OsTouch const*, bool inside) { }

private:
    bool isTouchInside(OsTouch const&) const;

    bool m_enabled { true };
    bool m_highlighted { false };
    bool m_selected { false };
    bool m_tracking { false };
    bool m_wasInside { false };
    std::weak_ptr<OsTouch> m_trackingTouch;
    struct Target {
        uint64_t token;
        OsControlEvents events;
        std::function<void(OsControl&, OsEvent const*)> handler;
    };
    std::vector<Target> m_targets;
    uint64_t m_nextToken { 1 };
};
