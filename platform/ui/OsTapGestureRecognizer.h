#pragma once

#include "OsGestureRecognizer.h"

// Recognises a number of quick taps with a number of fingers. Each touch
// must lift within maximumTapDuration without moving more than
// OsTouch::tapDistance; the next tap must begin within maximumTapInterval.
class OsTapGestureRecognizer : public OsGestureRecognizer {
public:
    static std::shared_ptr<OsTapGestureRecognizer> create(Action action = {});
    static constexpr double maximumTapInterval = 0.35;
    static constexpr double maximumTapDuration = 0.75;

    int64_t numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int64_t count) { m_tapsRequired = std::max<int64_t>(1, count); }
    int64_t numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int64_t count) { m_touchesRequired = std::max<int64_t>(1, count); }

    void touchesBegan(OsTouchSet const&, OsEvent const&) override;
    void touchesMoved(OsTouchSet const&, OsEvent const&) override;
    void touchesEnded(OsTouchSet const&, OsEvent const&) override;
    void reset() override;

protected:
    OsTapGestureRecognizer() = default;

private:
    int64_t m_tapsRequired { 1 };
    int64_t m_touchesRequired { 1 };
    int64_t m_tapsSoFar { 0 };
    int64_t m_touchesDown { 0 };
    int64_t m_maxTouchesThisTap { 0 };
};
