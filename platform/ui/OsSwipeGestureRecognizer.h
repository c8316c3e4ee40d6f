#pragma once

#include "OsGestureRecognizer.h"

using OsSwipeGestureRecognizerDirection = int64_t;
inline constexpr OsSwipeGestureRecognizerDirection OsSwipeGestureRecognizerDirectionRight = 1 << 0;
inline constexpr OsSwipeGestureRecognizerDirection OsSwipeGestureRecognizerDirectionLeft = 1 << 1;
inline constexpr OsSwipeGestureRecognizerDirection OsSwipeGestureRecognizerDirectionUp = 1 << 2;
inline constexpr OsSwipeGestureRecognizerDirection OsSwipeGestureRecognizerDirectionDown = 1 << 3;

// Recognises a quick stroke in one of the allowed directions: at least
// minimumDistance along it within maximumDuration, mostly straight. Discrete:
// it ends as soon as the stroke is long enough.
class OsSwipeGestureRecognizer : public OsGestureRecognizer {
public:
    static std::shared_ptr<OsSwipeGestureRecognizer> create(Action action = {});
    static constexpr double minimumDistance = 50;
    static constexpr double maximumDuration = 0.5;

    OsSwipeGestureRecognizerDirection direction() const { return m_direction; }
    void setDirection(OsSwipeGestureRecognizerDirection direction) { m_direction = direction; }
    int64_t numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int64_t count) { m_touchesRequired = std::max<int64_t>(1, count); }

    void touchesBegan(OsTouchSet const&, OsEvent const&) override;
    void touchesMoved(OsTouchSet const&, OsEvent const&) override;
    void touchesEnded(OsTouchSet const&, OsEvent const&) override;

protected:
    OsSwipeGestureRecognizer() = default;

private:
    OsSwipeGestureRecognizerDirection m_direction { OsSwipeGestureRecognizerDirectionRight };
    int64_t m_touchesRequired { 1 };
    OsPoint m_start;
    double m_startTime { 0 };
};
