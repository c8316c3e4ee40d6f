#pragma once

#include "OsAffineTransform.h"
#include "OsGeometry.h"
#include "OsGestureRecognizer.h"
#include "OsLog.h"
#include "OsMenu.h"
#include "OsObject.h"
#include "OsResponder.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BookAssetPresenter;
class BookReaderActionTarget;
class BookReaderLayoutController;
class OsPanGestureRecognizer;
class OsSwipeGestureRecognizer;
class OsView;

// What the close gestures need to know of the reader they close.
struct BookReaderCloseGestureContext {
    // The container: the asset view controller the shell closes, and its
    // end-of-book experience.
    std::weak_ptr<BookAssetPresenter> presenter;
    std::function<bool()> isPageMovementIdle;
    std::function<bool()> isScrollLayoutMode;
    bool isSample { false };
    // Where close gestures may not start, in the container view's coordinates.
    std::function<std::vector<OsRect>()> disallowedRects;
    std::function<bool()> isReadingSettingsShown;
    std::weak_ptr<BookReaderLayoutController> layoutController;
    std::weak_ptr<BookReaderActionTarget> actionTarget;
    // The display's corner radius; none or 0 gives the default.
    std::function<double()> displayCornerRadius;
};

// The reader's ways out: dragging or swiping the page down and the escape
// gesture, each asking the shell to close the book; and the routing of key
// commands and actions to the reader's action target. The container owns
// one, attaches its recognisers to its view and forwards its escape, key
// commands and action-target questions here. Main thread only.
class BookReaderCloseGestures : public OsObject, public OsGestureRecognizerDelegate {
public:
    static constexpr double closeDistance = 200;
    static constexpr double directionRatio = 3;
    static constexpr double minimumScale = 0.65;
    static constexpr double defaultCornerRadius = 16;
    static constexpr char const* userDidFirstSwipeToCloseKey = "RDUserDidFirstSwipeToClose";

    static std::shared_ptr<BookReaderCloseGestures> create(BookReaderCloseGestureContext);

    // The view the recognisers measure in (the container's), the view that
    // moves, and the blur behind it.
    void setViews(std::shared_ptr<OsView> const& containerView, std::shared_ptr<OsView> const& readerView, std::shared_ptr<OsView> const& blurView);
    std::shared_ptr<OsPanGestureRecognizer> const& panDismissGesture() const { return m_panDismissGesture; }
    std::shared_ptr<OsSwipeGestureRecognizer> const& swipeDismissGesture() const { return m_swipeDismissGesture; }
    std::optional<OsPoint> closePanningTranslation() const { return m_closePanningTranslation; }
    bool userDidFirstSwipeToClose() const { return m_userDidFirstSwipeToClose; }

    void dragToDismiss(OsGestureRecognizer&);
    // One step of a close drag: the recogniser's state and its translation
    // in the container's view.
    void handleDrag(OsGestureRecognizerState, OsPoint translation);
    void swipeToDismiss(OsGestureRecognizer&);
    // Escape: false (and nothing done) while the reading settings show.
    bool accessibilityPerformEscape();
    // The close request of a swipe and of escape.
    void requestClose();

    // The container's key commands: its own, then the action target's;
    // none while the shell hosts the reader for a snapshot.
    std::vector<std::shared_ptr<OsKeyCommand>> keyCommands(std::vector<std::shared_ptr<OsKeyCommand>> base) const;
    // The responder an action goes to: the action target when the
    // container cannot perform it and the target can; else the base answer.
    std::shared_ptr<OsResponder> targetForAction(OsSelector const& action, std::shared_ptr<OsObject> const& sender,
        bool containerCanPerform, std::function<std::shared_ptr<OsResponder>()> const& baseTarget) const;

    std::optional<bool> gestureRecognizerShouldReceiveTouch(OsGestureRecognizer&, OsTouch&) override;
    std::optional<bool> gestureRecognizerShouldBegin(OsGestureRecognizer&) override;

    // The drag transform for a translation on a screen of height H.
    static OsAffineTransform dragTransform(OsPoint translation, double screenHeight);
    std::string className() const override { return "BookReaderCloseGestures"; }

private:
    BookReaderCloseGestures() = default;
    bool closePermitted() const;
    bool isHostedForSnapshotting() const;
    bool insideDisallowedRect(OsPoint) const;
    void recordClosingAndAskShell();
    void spring(OsAffineTransform, std::function<void(bool)> completion);

    BookReaderCloseGestureContext m_context;
    std::weak_ptr<OsView> m_containerView;
    std::weak_ptr<OsView> m_readerView;
    std::weak_ptr<OsView> m_blurView;
    std::shared_ptr<OsPanGestureRecognizer> m_panDismissGesture;
    std::shared_ptr<OsSwipeGestureRecognizer> m_swipeDismissGesture;
    std::optional<OsPoint> m_closePanningTranslation;
    bool m_userDidFirstSwipeToClose { false };
    OsLog m_log { "com.kestrane.Folira", "Folira/BookReaderContainerViewController" };
};
