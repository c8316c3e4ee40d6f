#include "OsPanGestureRecognizer.h"

#include "OsView.h"
#include "OsWindow.h"

#include <cmath>

std::shared_ptr<OsPanGestureRecognizer> OsPanGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<OsPanGestureRecognizer>(new OsPanGestureRecognizer);
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

OsPoint OsPanGestureRecognizer::translationInView(OsView const*) const
{
    // Translation is a vector: the same in every unscaled view.
    OsPoint now = numberOfTouches() ? locationInView(nullptr) : m_startCentroid;
    if (acceptsScrollEvents() && numberOfTouches() == 0)
        return { m_scrollTranslation.x + m_translationOffset.x, m_scrollTranslation.y + m_translationOffset.y };
    return { now.x - m_startCentroid.x + m_translationOffset.x, now.y - m_startCentroid.y + m_translationOffset.y };
}

void OsPanGestureRecognizer::setTranslationInView(OsPoint translation, OsView const* view)
{
    OsPoint raw = translationInView(view);
    m_translationOffset.x += translation.x - raw.x;
    m_translationOffset.y += translation.y - raw.y;
}

OsPoint OsPanGestureRecognizer::velocityInView(OsView const*) const
{
    if (m_samples.size() < 2)
        return { 0, 0 };
    auto const& first = m_samples.front();
    auto const& last = m_samples.back();
    double dt = last.first - first.first;
    if (dt <= 0)
        return { 0, 0 };
    return { (last.second.x - first.second.x) / dt, (last.second.y - first.second.y) / dt };
}

void OsPanGestureRecognizer::sample(double time)
{
    if (numberOfTouches() == 0)
        return;
    m_samples.push_back({ time, locationInView(nullptr) });
    while (m_samples.size() > 2 && time - m_samples.front().first > 0.1)
        m_samples.pop_front();
}

bool OsPanGestureRecognizer::shouldBeginWithTranslation(OsPoint translation, OsTouch const&) const
{
    return std::hypot(translation.x, translation.y) > hysteresis;
}

void OsPanGestureRecognizer::touchesBegan(OsTouchSet const& touches, OsEvent const& event)
{
    if (numberOfTouches() > m_maximumTouches) {
        if (state() == OsGestureRecognizerState::Possible)
            setState(OsGestureRecognizerState::Failed);
        return;
    }
    // The centroid jumps when a finger joins: keep the translation steady.
    OsPoint before = translationInView(nullptr);
    m_startCentroid = locationInView(nullptr);
    if (state() != OsGestureRecognizerState::Possible) {
        m_translationOffset = before;
    }
    m_samples.clear();
    sample(event.timestamp());
}

void OsPanGestureRecognizer::touchesMoved(OsTouchSet const&, OsEvent const& event)
{
    sample(event.timestamp());
    if (state() == OsGestureRecognizerState::Possible) {
        if (numberOfTouches() < m_minimumTouches)
            return;
        OsPoint translation = translationInView(nullptr);
        auto const& first = *touches().front();
        if (shouldBeginWithTranslation(translation, first)) {
            setState(OsGestureRecognizerState::Began);
        }
        return;
    }
    if (state() == OsGestureRecognizerState::Began || state() == OsGestureRecognizerState::Changed)
        setState(OsGestureRecognizerState::Changed);
}

void OsPanGestureRecognizer::touchesEnded(OsTouchSet const& ended, OsEvent const& event)
{
    sample(event.timestamp());
    bool allUp = hasAllTouchesEnded();
    if (state() == OsGestureRecognizerState::Possible) {
        if (allUp)
            setState(OsGestureRecognizerState::Failed);
        return;
    }
    if (allUp) {
        // The last velocity sample stands for the lift: keep the movement's.
        if (m_samples.size() > 2 && m_samples.back().second == m_samples[m_samples.size() - 2].second)
            m_samples.pop_back();
        setState(OsGestureRecognizerState::Ended);
    } else {
        OsPoint before = translationInView(nullptr);
        removeEndedTouches();
        m_startCentroid = locationInView(nullptr);
        m_translationOffset = before;
        setState(OsGestureRecognizerState::Changed);
    }
}

void OsPanGestureRecognizer::touchesCancelled(OsTouchSet const& touches, OsEvent const& event)
{
    OsGestureRecognizer::touchesCancelled(touches, event);
}

void OsPanGestureRecognizer::scrollEvent(OsTouch& pointer, OsEvent const& event)
{
    m_scrollTranslation.x -= event.scrollDelta().x;
    m_scrollTranslation.y -= event.scrollDelta().y;
    if (state() == OsGestureRecognizerState::Possible)
        setState(OsGestureRecognizerState::Began);
    else
        setState(OsGestureRecognizerState::Changed);
}

void OsPanGestureRecognizer::reset()
{
    OsGestureRecognizer::reset();
    m_translationOffset = {};
    m_scrollTranslation = {};
    m_samples.clear();
}

std::shared_ptr<OsScreenEdgePanGestureRecognizer> OsScreenEdgePanGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<OsScreenEdgePanGestureRecognizer>(new OsScreenEdgePanGestureRecognizer);
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

void OsScreenEdgePanGestureRecognizer::touchesBegan(OsTouchSet const& touches, OsEvent const& event)
{
    if (state() == OsGestureRecognizerState::Possible && numberOfTouches() == int64_t(touches.size())) {
        auto window = touches.front()->window();
        OsRect area = window ? window->bounds() : OsRect();
        OsPoint p = touches.front()->locationInWindow();
        m_startEdge = 0;
        if ((m_edges & int64_t(OsRectEdge::Left)) && p.x - area.minX() <= edgeWidth)
            m_startEdge = int64_t(OsRectEdge::Left);
        else if ((m_edges & int64_t(OsRectEdge::Right)) && area.maxX() - p.x <= edgeWidth)
            m_startEdge = int64_t(OsRectEdge::Right);
        else if ((m_edges & int64_t(OsRectEdge::Top)) && p.y - area.minY() <= edgeWidth)
            m_startEdge = int64_t(OsRectEdge::Top);
        else if ((m_edges & int64_t(OsRectEdge::Bottom)) && area.maxY() - p.y <= edgeWidth)
            m_startEdge = int64_t(OsRectEdge::Bottom);
        if (!m_startEdge) {
            setState(OsGestureRecognizerState::Failed);
            return;
        }
    }
    OsPanGestureRecognizer::touchesBegan(touches, event);
}

bool OsScreenEdgePanGestureRecognizer::shouldBeginWithTranslation(OsPoint t, OsTouch const& first) const
{
    if (!OsPanGestureRecognizer::shouldBeginWithTranslation(t, first))
        return false;
    switch (OsRectEdge(m_startEdge)) {
    case OsRectEdge::Left:
        return t.x > std::abs(t.y);
    case OsRectEdge::Right:
        return -t.x > std::abs(t.y);
    case OsRectEdge::Top:
        return t.y > std::abs(t.x);
    case OsRectEdge::Bottom:
        return -t.y > std::abs(t.x);
    default:
        return false;
    }
}
