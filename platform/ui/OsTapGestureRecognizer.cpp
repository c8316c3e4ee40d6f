#include "OsTapGestureRecognizer.h"

std::shared_ptr<OsTapGestureRecognizer> OsTapGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<OsTapGestureRecognizer>(new OsTapGestureRecognizer);
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

void OsTapGestureRecognizer::touchesBegan(OsTouchSet const& touches, OsEvent const&)
{
    m_touchesDown += int64_t(touches.size());
    m_maxTouchesThisTap = std::max(m_maxTouchesThisTap, m_touchesDown);
    if (m_maxTouchesThisTap > m_touchesRequired) {
        setState(OsGestureRecognizerState::Failed);
        return;
    }
    // Too long a hold is a press, not a tap.
    startTimer(maximumTapDuration, [this] { setState(OsGestureRecognizerState::Failed); });
}

void OsTapGestureRecognizer::touchesMoved(OsTouchSet const& touches, OsEvent const&)
{
    for (auto& touch : touches) {
        if (touch->hasMovedBeyondTapDistance()) {
            setState(OsGestureRecognizerState::Failed);
            return;
        }
    }
}

void OsTapGestureRecognizer::touchesEnded(OsTouchSet const& touches, OsEvent const&)
{
    m_touchesDown -= int64_t(touches.size());
    if (m_touchesDown > 0)
        return;
    if (m_maxTouchesThisTap != m_touchesRequired) {
        setState(OsGestureRecognizerState::Failed);
        return;
    }
    m_maxTouchesThisTap = 0;
    ++m_tapsSoFar;
    if (m_tapsSoFar >= m_tapsRequired) {
        cancelTimer();
        setState(OsGestureRecognizerState::Ended);
        return;
    }
    removeEndedTouches();
    startTimer(maximumTapInterval, [this] { setState(OsGestureRecognizerState::Failed); });
}

void OsTapGestureRecognizer::reset()
{
    OsGestureRecognizer::reset();
    m_tapsSoFar = 0;
    m_touchesDown = 0;
    m_maxTouchesThisTap = 0;
}
