#pragma once

#include "OsGestureRecognizer.h"

#include <deque>

// Recognises fingers moving: Began once they moved further than the
// hysteresis, Changed as they move on, Ended when they lift. Translation is
// measured from where the pan began (resettable); velocity is in points per
// second over the last tenth of a second of movement.
class OsPanGestureRecognizer : public OsGestureRecognizer {
public:
    static std::shared_ptr<OsPanGestureRecognizer> create(Action action = {});
    static constexpr double hysteresis = 10;

    int64_t minimumNumberOfTouches() const { return m_minimumTouches; }
    void setMinimumNumberOfTouches(int64_t count) { m_minimumTouches = std::max<int64_t>(1, count); }
    int64_t maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(int64_t count) { m_maximumTouches = count; }

    OsPoint translationInView(OsView const*) const;
    void setTranslationInView(OsPoint translation, OsView const*);
    OsPoint velocityInView(OsView const*) const;

    void touchesBegan(OsTouchSet const&, OsEvent const&) override;
    void touchesMoved(OsTouchSet const&, OsEvent const&) override;
    void touchesEnded(OsTouchSet const&, OsEvent const&) override;
    void touchesCancelled(OsTouchSet const&, OsEvent const&) override;
    bool acceptsScrollEvents() const override { return m_takesScrollEvents; }
    void scrollEvent(OsTouch&, OsEvent const&) override;
    void reset() override;

    // Scroll-wheel and trackpad scrolling pan too, when enabled.
    void setAllowsScrollEvents(bool value) { m_takesScrollEvents = value; }

protected:
    OsPanGestureRecognizer() = default;
    // Whether the movement so far may start the pan (edge pans narrow it).
    virtual bool shouldBeginWithTranslation(OsPoint translation, OsTouch const& first) const;
    OsPoint m_startCentroid;

private:
    void sample(double time);

    int64_t m_minimumTouches { 1 };
    int64_t m_maximumTouches { INT64_MAX };
    OsPoint m_translationOffset;
    OsPoint m_scrollTranslation;
    bool m_takesScrollEvents { false };
    std::deque<std::pair<double, OsPoint>> m_samples;
};

enum class OsRectEdge : int64_t { None = 0, Top = 1, Left = 2, Bottom = 4, Right = 8, All = 15 };

// A pan that starts within 20 points of one of the window's edges and moves
// away from it.
class OsScreenEdgePanGestureRecognizer : public OsPanGestureRecognizer {
public:
    static std::shared_ptr<OsScreenEdgePanGestureRecognizer> create(Action action = {});
    static constexpr double edgeWidth = 20;
    int64_t edges() const { return m_edges; }
    void setEdges(int64_t edges) { m_edges = edges; }
    void touchesBegan(OsTouchSet const&, OsEvent const&) override;

protected:
    OsScreenEdgePanGestureRecognizer() = default;
    bool shouldBeginWithTranslation(OsPoint translation, OsTouch const& first) const override;

private:
    int64_t m_edges { 0 };
    int64_t m_startEdge { 0 };
};
