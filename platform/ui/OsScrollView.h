#pragma once

#include "OsView.h"

class OsPanGestureRecognizer;
class OsScrollView;

class OsScrollViewDelegate {
public:
    virtual ~OsScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(OsScrollView&) { }
    virtual void scrollViewWillBeginDragging(OsScrollView&) { }
    // The target offset may be changed (snapping).
    virtual void scrollViewWillEndDragging(OsScrollView&, OsPoint velocity, OsPoint& targetContentOffset) { }
    virtual void scrollViewDidEndDragging(OsScrollView&, bool willDecelerate) { }
    virtual void scrollViewWillBeginDecelerating(OsScrollView&) { }
    virtual void scrollViewDidEndDecelerating(OsScrollView&) { }
    virtual void scrollViewDidEndScrollingAnimation(OsScrollView&) { }
    virtual void scrollViewDidZoom(OsScrollView&) { }
    virtual std::shared_ptr<OsView> viewForZoomingInScrollView(OsScrollView&) { return nullptr; }
};

// A view whose bounds origin (the content offset) moves over a larger
// content. A pan (finger or wheel) drags the content; on release it
// decelerates, or with paging settles on a whole page, over time on OsClock.
class OsScrollView : public OsView {
public:
    static std::shared_ptr<OsScrollView> create(OsRect frame = OsRectZero);

    OsSize contentSize() const { return m_contentSize; }
    void setContentSize(OsSize);
    OsPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(OsPoint);
    // Animated: moves over 0.3 s and reports scrollViewDidEndScrollingAnimation.
    void setContentOffset(OsPoint, bool animated);
    OsEdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(OsEdgeInsets);
    OsEdgeInsets adjustedContentInset() const;
    // The offsets the content may rest at.
    OsPoint minimumContentOffset() const;
    OsPoint maximumContentOffset() const;
    void scrollRectToVisible(OsRect, bool animated);

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool);
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool value) { m_pagingEnabled = value; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool value) { m_bounces = value; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool value) { m_alwaysBounceVertical = value; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool value) { m_alwaysBounceHorizontal = value; }
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool value) { m_showsVertical = value; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool value) { m_showsHorizontal = value; }
    double decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(double rate) { m_decelerationRate = rate; }
    static constexpr double decelerationRateNormal = 0.998;
    static constexpr double decelerationRateFast = 0.99;

    double zoomScale() const { return m_zoomScale; }
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(double value) { m_minimumZoomScale = value; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double value) { m_maximumZoomScale = value; }

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    // An animated setContentOffset is still moving.
    bool isAnimatingScroll() const { return m_offsetAnimation != nullptr; }

    std::shared_ptr<OsScrollViewDelegate> scrollDelegate() const { return m_delegate.lock(); }
    void setScrollDelegate(std::weak_ptr<OsScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<OsPanGestureRecognizer> panGestureRecognizer() const { return m_pan; }

    void appendDumpAttributes(std::string&) const override;

protected:
    explicit OsScrollView(OsRect frame);
    void setUpScrolling();
    // Called whenever the offset changed (after the delegate heard of it).
    virtual void didScroll() { }
    // Where a drag that ends at offset with the finger's velocity comes to
    // rest, given the target of paging or deceleration; before the delegate
    // may change it.
    virtual OsPoint targetContentOffsetAfterDrag(OsPoint proposed, OsPoint offset, OsPoint velocity) const { return proposed; }

private:
    void handlePan();
    OsPoint clampedOffset(OsPoint, bool allowBounce) const;
    void animateOffsetTo(OsPoint target, double duration, std::function<void()> done);
    void stopOffsetAnimation();

    OsSize m_contentSize;
    OsEdgeInsets m_contentInset;
    bool m_scrollEnabled { true };
    bool m_pagingEnabled { false };
    bool m_bounces { true };
    bool m_alwaysBounceVertical { false };
    bool m_alwaysBounceHorizontal { false };
    bool m_showsVertical { true };
    bool m_showsHorizontal { true };
    double m_decelerationRate { decelerationRateNormal };
    double m_zoomScale { 1 };
    double m_minimumZoomScale { 1 };
    double m_maximumZoomScale { 1 };
    bool m_tracking { false };
    bool m_dragging { false };
    bool m_decelerating { false };
    OsPoint m_panStartOffset;
    std::weak_ptr<OsScrollViewDelegate> m_delegate;
    std::shared_ptr<OsPanGestureRecognizer> m_pan;
    std::shared_ptr<class OsDisplayLink> m_offsetAnimation;
};
