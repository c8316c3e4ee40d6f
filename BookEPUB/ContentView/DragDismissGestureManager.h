#pragma once

#include "OsAffineTransform.h"
#include "OsGeometry.h"
#include "OsGestureRecognizer.h"
#include "OsObject.h"

#include <memory>
#include <optional>

class DragDismissGestureManager;
class OsPanGestureRecognizer;
class OsSwipeGestureRecognizer;
class OsView;

// Decides whether and how a full-screen view may be dismissed by a swipe or
// a pull down, and hears when it is.
class DragDismissGestureDelegate {
public:
    virtual ~DragDismissGestureDelegate() = default;
    virtual bool enableSwipeToDismiss() const = 0;
    virtual bool enablePullToDismiss() const = 0;
    // Whether the gestures may act at this moment.
    virtual bool allowsDismissGesture() const = 0;
    virtual void dragDismissGestureDidSwipeToDismiss(DragDismissGestureManager&) = 0;
    virtual void dragDismissGestureDidTranslateToPoint(DragDismissGestureManager&, OsPoint) = 0;
    virtual void dragDismissGestureDidCancelPanToDismiss(DragDismissGestureManager&) = 0;
    virtual void dragDismissGestureDidPanToDismiss(DragDismissGestureManager&) = 0;
    // The view the pull moves; none moves the pan recogniser's own view.
    virtual std::shared_ptr<OsView> viewToTranslate() const { return nullptr; }
};

// Owns a swipe-down and a pull-down recogniser for a full-screen view. The
// pull drags the view along, shrinking it, and on release either reports a
// dismissal or springs the view back. The owner attaches the recognisers.
class DragDismissGestureManager : public OsObject, public OsGestureRecognizerDelegate {
public:
    static constexpr double pullToDismissDistance = 200;

    static std::shared_ptr<DragDismissGestureManager> create();

    std::shared_ptr<DragDismissGestureDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DragDismissGestureDelegate> delegate) { m_delegate = std::move(delegate); }
    bool enableSwipeToDismiss() const;
    bool enablePullToDismiss() const;
    // Made on first use; none while the matching switch is off.
    std::shared_ptr<OsSwipeGestureRecognizer> swipeGesture();
    std::shared_ptr<OsPanGestureRecognizer> panGesture();
    std::optional<OsPoint> closePanningTranslation() const { return m_closePanningTranslation; }

    void swipeToDismiss(OsGestureRecognizer&);
    void dragToDismiss(OsGestureRecognizer&);

    // Where the pulled view goes for a translation, on a screen of height H.
    static OsAffineTransform pullTransform(OsPoint translation, double screenHeight);

    std::optional<bool> gestureRecognizerShouldReceiveTouch(OsGestureRecognizer&, OsTouch&) override;
    std::string className() const override { return "BEDragDismissGestureManager"; }

private:
    DragDismissGestureManager() = default;
    bool gesturesAllowed() const;
    void springTransform(std::shared_ptr<OsView> const&, OsAffineTransform, std::function<void(bool)> completion);

    std::weak_ptr<DragDismissGestureDelegate> m_delegate;
    std::shared_ptr<OsSwipeGestureRecognizer> m_swipeGesture;
    std::shared_ptr<OsPanGestureRecognizer> m_panGesture;
    std::optional<OsPoint> m_closePanningTranslation;
};
