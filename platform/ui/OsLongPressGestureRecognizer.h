#pragma once

#include "OsGestureRecognizer.h"

// Recognises fingers held still for minimumPressDuration: Began then, Changed
// as they move, Ended when they lift. Moving more than allowableMovement
// before then fails it.
class OsLongPressGestureRecognizer : public OsGestureRecognizer {
public:
    static std::shared_ptr<OsLongPressGestureRecognizer> create(Action action = {});

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }
    int64_t numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int64_t count) { m_touchesRequired = std::max<int64_t>(1, count); }

    void touchesBegan(OsTouchSet const&, OsEvent const&) override;
    void touchesMoved(OsTouchSet const&, OsEvent const&) override;
    void touchesEnded(OsTouchSet const&, OsEvent const&) override;
    void reset() override;

protected:
    OsLongPressGestureRecognizer() = default;

private:
    double m_minimumPressDuration { 0.5 };
    double m_allowableMovement { 10 };
    int64_t m_touchesRequired { 1 };
    std::vector<std::pair<std::weak_ptr<OsTouch>, OsPoint>> m_starts;
};
