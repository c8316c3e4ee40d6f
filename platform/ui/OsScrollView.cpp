#include "OsScrollView.h"

#include "OsClock.h"
#include "OsPanGestureRecognizer.h"
#include "OsTimingParameters.h"
#include "OsViewPropertyAnimator.h"

#include <cmath>

std::shared_ptr<OsScrollView> OsScrollView::create(OsRect frame)
{
    auto view = std::shared_ptr<OsScrollView>(new OsScrollView(frame));
    view->setUpScrolling();
    return view;
}

OsScrollView::OsScrollView(OsRect frame)
    : OsView(frame)
{
}

void OsScrollView::setUpScrolling()
{
    std::weak_ptr<OsScrollView> weak = sharedAs<OsScrollView>();
    m_pan = OsPanGestureRecognizer::create([weak](OsGestureRecognizer&) {
        if (auto self = weak.lock())
            self->handlePan();
    });
    m_pan->setAllowsScrollEvents(true);
    addGestureRecognizer(m_pan);
}

void OsScrollView::setContentSize(OsSize size)
{
    m_contentSize = size;
    setNeedsLayout();
}

void OsScrollView::setContentOffset(OsPoint offset)
{
    OsRect b = bounds();
    if (b.origin == offset)
        return;
    b.origin = offset;
    setBounds(b);
    setNeedsLayout();
    auto keepAlive = sharedAs<OsScrollView>();
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewDidScroll(*this);
    didScroll();
}

void OsScrollView::setContentOffset(OsPoint offset, bool animated)
{
    if (!animated || !areAnimationsEnabled()) {
        stopOffsetAnimation();
        setContentOffset(offset);
        return;
    }
    std::weak_ptr<OsScrollView> weak = sharedAs<OsScrollView>();
    animateOffsetTo(offset, 0.3, [weak] {
        if (auto self = weak.lock())
            if (auto delegate = self->m_delegate.lock())
                delegate->scrollViewDidEndScrollingAnimation(*self);
    });
}

void OsScrollView::setContentInset(OsEdgeInsets insets)
{
    m_contentInset = insets;
    setNeedsLayout();
}

OsEdgeInsets OsScrollView::adjustedContentInset() const
{
    OsEdgeInsets safe = safeAreaInsets();
    return { m_contentInset.top + safe.top, m_contentInset.left + safe.left, m_contentInset.bottom + safe.bottom, m_contentInset.right + safe.right };
}

OsPoint OsScrollView::minimumContentOffset() const
{
    auto inset = adjustedContentInset();
    return { -inset.left, -inset.top };
}

OsPoint OsScrollView::maximumContentOffset() const
{
    auto inset = adjustedContentInset();
    OsSize size = bounds().size;
    OsPoint min = minimumContentOffset();
    return { std::max(min.x, m_contentSize.width * m_zoomScale + inset.right - size.width),
        std::max(min.y, m_contentSize.height * m_zoomScale + inset.bottom - size.height) };
}

OsPoint OsScrollView::clampedOffset(OsPoint offset, bool allowBounce) const
{
    OsPoint min = minimumContentOffset();
    OsPoint max = maximumContentOffset();
    auto clampAxis = [&](double value, double lo, double hi) {
        if (value >= lo && value <= hi)
            return value;
        if (!allowBounce || !m_bounces)
            return std::clamp(value, lo, hi);
        // Beyond an edge the content follows the finger at a third.
        double edge = value < lo ? lo : hi;
        return edge + (value - edge) / 3;
    };
    return { clampAxis(offset.x, min.x, max.x), clampAxis(offset.y, min.y, max.y) };
}

void OsScrollView::scrollRectToVisible(OsRect rect, bool animated)
{
    OsRect visible = bounds();
    OsPoint offset = visible.origin;
    if (rect.minX() < visible.minX())
        offset.x = rect.minX();
    else if (rect.maxX() > visible.maxX())
        offset.x = rect.maxX() - visible.width();
    if (rect.minY() < visible.minY())
        offset.y = rect.minY();
    else if (rect.maxY() > visible.maxY())
        offset.y = rect.maxY() - visible.height();
    setContentOffset(clampedOffset(offset, false), animated);
}

void OsScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    m_pan->setEnabled(enabled);
}

void OsScrollView::setZoomScale(double scale, bool)
{
    scale = std::clamp(scale, m_minimumZoomScale, std::max(m_minimumZoomScale, m_maximumZoomScale));
    if (scale == m_zoomScale)
        return;
    m_zoomScale = scale;
    auto keepAlive = sharedAs<OsScrollView>();
    if (auto delegate = m_delegate.lock()) {
        if (auto zooming = delegate->viewForZoomingInScrollView(*this)) {
            OsRect f = zooming->frame();
            zooming->setFrame(OsRect(f.origin, { m_contentSize.width * scale, m_contentSize.height * scale }));
        }
        delegate->scrollViewDidZoom(*this);
    }
    setContentOffset(clampedOffset(contentOffset(), false));
}

void OsScrollView::stopOffsetAnimation()
{
    if (m_offsetAnimation) {
        m_offsetAnimation->invalidate();
        m_offsetAnimation.reset();
    }
}

void OsScrollView::animateOffsetTo(OsPoint target, double duration, std::function<void()> done)
{
    stopOffsetAnimation();
    OsPoint start = contentOffset();
    auto begin = OsClock::now();
    std::weak_ptr<OsScrollView> weak = sharedAs<OsScrollView>();
    auto curve = OsCubicTimingParameters::forCurve(OsViewAnimationCurve::EaseOut);
    auto step = [weak, start, target, begin, duration, curve, done](OsDisplayLink& link) {
        auto self = weak.lock();
        if (!self) {
            link.invalidate();
            return;
        }
        double t = duration > 0 ? OsToSeconds(OsClock::now() - begin) / duration : 1;
        double p = curve.progressAt(std::min(1.0, t));
        self->setContentOffset({ start.x + (target.x - start.x) * p, start.y + (target.y - start.y) * p });
        if (t >= 1) {
            auto keep = self->m_offsetAnimation;
            self->m_offsetAnimation.reset();
            link.invalidate();
            if (done)
                done();
        }
    };
    m_offsetAnimation = OsDisplayLink::create(step);
    m_offsetAnimation->addToRunLoop();
}

void OsScrollView::handlePan()
{
    auto keepAlive = sharedAs<OsScrollView>();
    auto delegate = m_delegate.lock();
    auto state = m_pan->state();
    switch (state) {
    case OsGestureRecognizerState::Began:
        stopOffsetAnimation();
        m_decelerating = false;
        m_tracking = true;
        m_dragging = true;
        m_panStartOffset = contentOffset();
        if (delegate)
            delegate->scrollViewWillBeginDragging(*this);
        [[fallthrough]];
    case OsGestureRecognizerState::Changed: {
        OsPoint t = m_pan->translationInView(this);
        bool horizontal = m_contentSize.width * m_zoomScale > bounds().width() || m_alwaysBounceHorizontal;
        bool vertical = m_contentSize.height * m_zoomScale > bounds().height() || m_alwaysBounceVertical;
        OsPoint offset { m_panStartOffset.x - (horizontal ? t.x : 0), m_panStartOffset.y - (vertical ? t.y : 0) };
        setContentOffset(clampedOffset(offset, true));
        break;
    }
    case OsGestureRecognizerState::Ended:
    case OsGestureRecognizerState::Cancelled: {
        m_tracking = false;
        OsPoint velocity = m_pan->velocityInView(this);
        if (state == OsGestureRecognizerState::Cancelled)
            velocity = { 0, 0 };
        OsPoint offset = contentOffset();
        OsPoint target;
        if (m_pagingEnabled) {
            OsSize page = bounds().size;
            auto settle = [](double offset, double v, double pageLength, double lo, double hi) {
                if (pageLength <= 0)
                    return offset;
                double current = std::round(offset / pageLength);
                double fraction = offset / pageLength - std::floor(offset / pageLength);
                double index = current;
                // A flick turns the page even short of half way.
                if (v < -300)
                    index = std::floor(offset / pageLength) + (fraction > 0 ? 1 : 0);
                else if (v > 300)
                    index = std::floor(offset / pageLength);
                return std::clamp(index * pageLength, lo, hi);
            };
            target = { settle(offset.x, velocity.x, page.width, minimumContentOffset().x, maximumContentOffset().x),
                settle(offset.y, velocity.y, page.height, minimumContentOffset().y, maximumContentOffset().y) };
        } else {
            // Deceleration: distance v·r/(1-r) per millisecond rate.
            double factor = m_decelerationRate / (1 - m_decelerationRate) / 1000;
            target = clampedOffset({ offset.x - velocity.x * factor, offset.y - velocity.y * factor }, false);
        }
        target = clampedOffset(targetContentOffsetAfterDrag(target, offset, velocity), false);
        if (delegate)
            delegate->scrollViewWillEndDragging(*this, { -velocity.x, -velocity.y }, target);
        bool willDecelerate = !(target == offset);
        m_dragging = false;
        if (delegate)
            delegate->scrollViewDidEndDragging(*this, willDecelerate);
        if (!willDecelerate)
            break;
        m_decelerating = true;
        if (delegate)
            delegate->scrollViewWillBeginDecelerating(*this);
        std::weak_ptr<OsScrollView> weak = sharedAs<OsScrollView>();
        animateOffsetTo(target, m_pagingEnabled ? 0.3 : 0.6, [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_decelerating = false;
            if (auto delegate = self->m_delegate.lock())
                delegate->scrollViewDidEndDecelerating(*self);
        });
        break;
    }
    default:
        break;
    }
}

void OsScrollView::appendDumpAttributes(std::string& out) const
{
    OsView::appendDumpAttributes(out);
    out += " contentSize=" + dumpNumber(m_contentSize.width) + "x" + dumpNumber(m_contentSize.height);
    if (!(contentOffset() == OsPoint {}))
        out += " offset=" + dumpNumber(contentOffset().x) + "," + dumpNumber(contentOffset().y);
}
