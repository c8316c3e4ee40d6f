#pragma once

#include "OsGestureRecognizer.h"

// Recognises two fingers moving apart or together: scale is the ratio of
// their distance to the distance when the pinch began; velocity is in scale
// per second.
class OsPinchGestureRecognizer : public OsGestureRecognizer {
public:
    static std::shared_ptr<OsPinchGestureRecognizer> create(Action action = {});
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale, m_scaleBase = m_distance; }
    double velocity() const { return m_velocity; }

    void touchesBegan(OsTouchSet const&, OsEvent const&) override;
    void touchesMoved(OsTouchSet const&, OsEvent const&) override;
    void touchesEnded(OsTouchSet const&, OsEvent const&) override;
    void reset() override;

protected:
    OsPinchGestureRecognizer() = default;

private:
    double currentDistance() const;
    double m_scale { 1 };
    double m_startDistance { 0 };
    double m_distance { 0 };
    double m_scaleBase { 0 };
    double m_velocity { 0 };
    double m_lastTime { 0 };
};

// Recognises a pointer hovering over the view: Began when it enters,
// Changed as it moves, Ended when it leaves.
class OsHoverGestureRecognizer : public OsGestureRecognizer {
public:
    static std::shared_ptr<OsHoverGestureRecognizer> create(Action action = {});
    bool acceptsHoverEvents() const override { return true; }
    void hoverEvent(OsTouch&, OsEvent const&) override;
    OsPoint locationInView(OsView const*) const override;

protected:
    OsHoverGestureRecognizer() = default;

private:
    std::weak_ptr<OsTouch> m_pointer;
};
