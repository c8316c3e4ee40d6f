#pragma once

#include "OsGeometry.h"
#include "OsGestureRecognizer.h"
#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

class AudiobookPaletteStyleAnimationController;
class EngagementManager;
class OsPanGestureRecognizer;
class OsPresentationController;
class OsTapGestureRecognizer;
class OsView;
class OsViewController;
class PalettePresentationInteraction;

// Supplies the view controllers of a palette presentation; either may be none.
class RDPalettePresentationInteractionDelegate {
public:
    virtual ~RDPalettePresentationInteractionDelegate() = default;
    virtual std::shared_ptr<OsViewController> presentingViewControllerFor(PalettePresentationInteraction&) = 0;
    virtual std::shared_ptr<OsViewController> presentedViewControllerFor(PalettePresentationInteraction&) = 0;
};

// The palette's owner, called by the palette animations.
class RDPalettePresentationTransitioning {
public:
    virtual ~RDPalettePresentationTransitioning() = default;
    virtual std::vector<std::shared_ptr<OsViewController>> coordinatedViewControllersFor(PalettePresentationInteraction&) = 0;
    virtual void performAnimationsFor(PalettePresentationInteraction&, OsDictionary const& donationItems, AudiobookPaletteStyleAnimationController&) = 0;
};

// Turns a small palette view (the docked mini player) into a handle for a
// full-screen view controller: a tap on it, or an upward pan starting on it,
// presents what its delegate supplies, with the palette-style animations.
// It never presents what is already presented and tracks the view
// controller it presented while that presentation is in flight.
// Main thread only.
class PalettePresentationInteraction : public OsObject, public OsGestureRecognizerDelegate {
public:
    static std::shared_ptr<PalettePresentationInteraction> create();
    ~PalettePresentationInteraction() override;
    std::string className() const override { return "RDPalettePresentationInteraction"; }

    std::weak_ptr<RDPalettePresentationInteractionDelegate> delegate;
    std::weak_ptr<RDPalettePresentationTransitioning> transitioningDelegate;

    std::shared_ptr<OsViewController> presentedViewController() const { return m_presentedViewController.lock(); }
    std::shared_ptr<OsView> const& view() const { return m_view; }
    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled) { m_isEnabled = enabled; }
    std::shared_ptr<OsTapGestureRecognizer> const& tapGestureRecognizer() const { return m_tapGestureRecognizer; }
    std::shared_ptr<OsPanGestureRecognizer> const& panGestureRecognizer() const { return m_panGestureRecognizer; }
    std::shared_ptr<AudiobookPaletteStyleAnimationController> const& animationController() const { return m_animationController; }

    // View interaction: attached to one view at a time.
    void willMoveToView(std::shared_ptr<OsView> const&);
    void didMoveToView(std::shared_ptr<OsView> const&);

    void tapGestureRecognized(OsGestureRecognizer&);
    void panGestureRecognized(OsGestureRecognizer&);
    // Only an upward pan, more vertical than half its sideways movement.
    static bool panTranslationStartsPresentation(OsPoint translation);

    // Presents the delegate's view controller. The completion runs once:
    // with the presented view controller when it is on screen, or with none
    // when nothing was presented (no delegate, no view controller, already
    // presented, refused).
    void present(std::function<void(std::shared_ptr<OsViewController>)> completion = {});
    // Reaches the presented view controller: presents when none is tracked,
    // answers at once when it is settled, else when its transition ends.
    void presentIfNeeded(std::function<void(std::shared_ptr<OsViewController>)> completion = {});

    // Transitioning-delegate answers.
    std::shared_ptr<OsPresentationController> presentationControllerForPresented(std::shared_ptr<OsViewController> const& presented,
        std::shared_ptr<OsViewController> const& presenting, std::shared_ptr<OsViewController> const& source);
    std::shared_ptr<AudiobookPaletteStyleAnimationController> animationControllerForPresented(std::shared_ptr<OsViewController> const& presented,
        std::shared_ptr<OsViewController> const& presenting, std::shared_ptr<OsViewController> const& source);
    std::shared_ptr<AudiobookPaletteStyleAnimationController> animationControllerForDismissed(std::shared_ptr<OsViewController> const& dismissed);
    // Where the animations start: below the presenter's view, or the palette.
    OsRect sourceFrame(OsViewController& presenting, bool fromBelow) const;

    // OsGestureRecognizerDelegate
    std::optional<bool> gestureRecognizerShouldBegin(OsGestureRecognizer&) override;
    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(OsGestureRecognizer&, OsGestureRecognizer& other) override;

private:
    PalettePresentationInteraction() = default;
    void setAnimationController(std::shared_ptr<AudiobookPaletteStyleAnimationController>);

    std::weak_ptr<OsViewController> m_presentedViewController;
    std::shared_ptr<OsView> m_view;
    bool m_isEnabled { true };
    std::shared_ptr<OsTapGestureRecognizer> m_tapGestureRecognizer;
    std::shared_ptr<OsPanGestureRecognizer> m_panGestureRecognizer;
    std::shared_ptr<AudiobookPaletteStyleAnimationController> m_animationController;
};

// The reader's engagement signals, by name with their payloads.
struct ReaderEngagementEvent {
    struct MenuInteraction {
        bool isOpen;
    };
    struct ReadingSession {
        uint16_t bookContentType;
        bool isStart;
    };
    struct BookmarkAdded {
        bool isDoubleTap;
    };
    struct RapidPageTurns {
        int64_t count;
    };
    struct NewSectionViaTableOfContents { };
    struct OrientationChanged { };
    std::variant<MenuInteraction, ReadingSession, BookmarkAdded, RapidPageTurns, NewSectionViaTableOfContents, OrientationChanged> value;

    // The signal's name and its payload (none for the last two).
    std::string name() const;
    std::optional<OsDictionary> payload() const;
};
void reportReadingEvent(EngagementManager&, ReaderEngagementEvent const&);
