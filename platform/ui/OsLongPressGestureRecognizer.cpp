#include "OsLongPressGestureRecognizer.h"

#include <cmath>

std::shared_ptr<OsLongPressGestureRecognizer> OsLongPressGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<OsLongPressGestureRecognizer>(new OsLongPressGestureRecognizer);
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

void OsLongPressGestureRecognizer::touchesBegan(OsTouchSet const& touches, OsEvent const&)
{
    for (auto& touch : touches)
        m_starts.push_back({ touch, touch->locationInWindow() });
    if (state() != OsGestureRecognizerState::Possible)
        return;
    if (int64_t(m_starts.size()) > m_touchesRequired) {
        setState(OsGestureRecognizerState::Failed);
        return;
    }
    if (int64_t(m_starts.size()) == m_touchesRequired)
        startTimer(m_minimumPressDuration, [this] {
            if (state() == OsGestureRecognizerState::Possible)
                setState(OsGestureRecognizerState::Began);
        });
}

void OsLongPressGestureRecognizer::touchesMoved(OsTouchSet const& touches, OsEvent const&)
{
    if (state() == OsGestureRecognizerState::Possible) {
        for (auto& [weak, start] : m_starts) {
            auto touch = weak.lock();
            if (!touch)
                continue;
            auto now = touch->locationInWindow();
            if (std::hypot(now.x - start.x, now.y - start.y) > m_allowableMovement) {
                setState(OsGestureRecognizerState::Failed);
                return;
            }
        }
        return;
    }
    if (state() == OsGestureRecognizerState::Began || state() == OsGestureRecognizerState::Changed)
        setState(OsGestureRecognizerState::Changed);
}

void OsLongPressGestureRecognizer::touchesEnded(OsTouchSet const&, OsEvent const&)
{
    if (state() == OsGestureRecognizerState::Began || state() == OsGestureRecognizerState::Changed)
        setState(OsGestureRecognizerState::Ended);
    else
        setState(OsGestureRecognizerState::Failed);
}

void OsLongPressGestureRecognizer::reset()
{
    OsGestureRecognizer::reset();
    m_starts.clear();
}
