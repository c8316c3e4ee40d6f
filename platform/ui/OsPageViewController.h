#pragma once

#include "OsViewController.h"

#include <functional>
#include <optional>
#include <vector>

class OsPageViewController;
class OsPanGestureRecognizer;
class OsTapGestureRecognizer;

enum class OsPageViewControllerTransitionStyle : int64_t { PageCurl = 0, Scroll = 1 };
enum class OsPageViewControllerNavigationOrientation : int64_t { Horizontal = 0, Vertical = 1 };
enum class OsPageViewControllerNavigationDirection : int64_t { Forward = 0, Reverse = 1 };
enum class OsPageViewControllerSpineLocation : int64_t { None = 0, Min = 1, Mid = 2, Max = 3 };

class OsPageViewControllerDataSource {
public:
    virtual ~OsPageViewControllerDataSource() = default;
    virtual std::shared_ptr<OsViewController> pageViewControllerViewControllerBeforeViewController(OsPageViewController&, OsViewController&) = 0;
    virtual std::shared_ptr<OsViewController> pageViewControllerViewControllerAfterViewController(OsPageViewController&, OsViewController&) = 0;
};

class OsPageViewControllerDelegate {
public:
    virtual ~OsPageViewControllerDelegate() = default;
    virtual void pageViewControllerWillTransitionToViewControllers(OsPageViewController&, std::vector<std::shared_ptr<OsViewController>> const&) { }
    virtual void pageViewControllerDidFinishAnimating(OsPageViewController&, bool finished, std::vector<std::shared_ptr<OsViewController>> const& previousViewControllers, bool transitionCompleted) { }
    virtual std::optional<OsPageViewControllerSpineLocation> pageViewControllerSpineLocationForInterfaceOrientation(OsPageViewController&, int64_t orientation) { return std::nullopt; }
};

// Shows one page (two with a middle spine) and turns pages by the user's
// pan, swipe or tap, or programmatically. A pan that ends past half the
// page, or a quick flick, turns the page; one that ends early snaps back.
// The turn animates on OsClock: the renderer reads transitionProgress() and
// draws a page curl (or a slide, for the scroll style; a cross-fade when
// reduce motion is on).
class OsPageViewController : public OsViewController {
public:
    static std::shared_ptr<OsPageViewController> create(OsPageViewControllerTransitionStyle, OsPageViewControllerNavigationOrientation,
        OsPageViewControllerSpineLocation spineLocation = OsPageViewControllerSpineLocation::Min, double interPageSpacing = 0);

    OsPageViewControllerTransitionStyle transitionStyle() const { return m_style; }
    OsPageViewControllerNavigationOrientation navigationOrientation() const { return m_orientation; }
    OsPageViewControllerSpineLocation spineLocation() const { return m_spineLocation; }
    double interPageSpacing() const { return m_interPageSpacing; }
    bool isDoubleSided() const { return m_doubleSided; }
    void setDoubleSided(bool value) { m_doubleSided = value; }

    std::shared_ptr<OsPageViewControllerDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<OsPageViewControllerDataSource> source) { m_dataSource = std::move(source); }
    std::shared_ptr<OsPageViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OsPageViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    std::vector<std::shared_ptr<OsViewController>> const& viewControllers() const { return m_viewControllers; }
    // Shows the controllers (one, or two with a middle spine). Animated, the
    // page turns in the direction; the completion runs once when it ends
    // (finished false when the turn was cut short).
    void setViewControllers(std::vector<std::shared_ptr<OsViewController>>, OsPageViewControllerNavigationDirection, bool animated,
        std::function<void(bool finished)> completion = {});

    // The page recognisers (pan, and tap for the curl style), for callers
    // that relate their own recognisers to them.
    std::vector<std::shared_ptr<class OsGestureRecognizer>> gestureRecognizers() const;

    // The turn in progress: 0 at rest, up to 1 for a full turn; the page
    // being turned to and the direction.
    bool isTransitioning() const { return m_transitioning; }
    double transitionProgress() const;
    std::vector<std::shared_ptr<OsViewController>> const& pendingViewControllers() const { return m_pending; }
    OsPageViewControllerNavigationDirection transitionDirection() const { return m_direction; }
    // The style the screen shows now (cross-dissolve stands in under reduce motion).
    bool drawsCrossFade() const;

    static constexpr double turnDuration = 0.35;
    static constexpr double flickVelocity = 500;

    // For curl controllers that decide navigation themselves. A tap's
    // direction may be replaced, and either navigation refused.
    virtual OsPageViewControllerNavigationDirection validateTapDirection(OsPageViewControllerNavigationDirection direction) { return direction; }
    virtual bool canNavigateInDirection(OsPageViewControllerNavigationDirection) { return true; }
    // The duration of a turn: a tap's (or a programmatic one's) and a
    // finger's; by default the platform's own, for the distance left.
    virtual double turnAnimationDuration(bool interactive, double platformDuration) { return platformDuration; }
    // While a turn animates or waits to.
    bool hasCurlAnimationsInFlightOrPending() const { return m_transitioning; }
    // The pages a finger turn in the direction would bring (asking the data
    // source, as the turn would), without turning.
    std::vector<std::shared_ptr<OsViewController>> incomingViewControllers(OsPageViewControllerNavigationDirection);
    // Turns to the pages with animation as a finger's turn does: the
    // delegate hears the start and the end.
    void turnToViewControllers(std::vector<std::shared_ptr<OsViewController>>, OsPageViewControllerNavigationDirection);
    void setSpineLocation(OsPageViewControllerSpineLocation);
    // Ends a turn under way where it stands.
    void invalidateCurlState();

    void loadView() override;
    void viewDidLoad() override;

protected:
    OsPageViewController() = default;
    void configure(OsPageViewControllerTransitionStyle, OsPageViewControllerNavigationOrientation, OsPageViewControllerSpineLocation, double interPageSpacing);

private:
    void handlePan();
    void handleTap();
    void beginInteractiveTurn(OsPageViewControllerNavigationDirection);
    void finishTurn(bool commit, bool interactive, std::function<void(bool)> completion);
    void show(std::vector<std::shared_ptr<OsViewController>> const&);
    std::shared_ptr<OsViewController> neighbour(OsPageViewControllerNavigationDirection);
    bool isRightToLeft() const;

    OsPageViewControllerTransitionStyle m_style { OsPageViewControllerTransitionStyle::PageCurl };
    OsPageViewControllerNavigationOrientation m_orientation { OsPageViewControllerNavigationOrientation::Horizontal };
    OsPageViewControllerSpineLocation m_spineLocation { OsPageViewControllerSpineLocation::Min };
    double m_interPageSpacing { 0 };
    bool m_doubleSided { false };
    std::weak_ptr<OsPageViewControllerDataSource> m_dataSource;
    std::weak_ptr<OsPageViewControllerDelegate> m_delegate;
    std::vector<std::shared_ptr<OsViewController>> m_viewControllers;
    std::vector<std::shared_ptr<OsViewController>> m_pending;
    OsPageViewControllerNavigationDirection m_direction { OsPageViewControllerNavigationDirection::Forward };
    bool m_transitioning { false };
    bool m_interactive { false };
    bool m_tapTurn { false };
    bool m_notifyProgrammatic { false };
    double m_progress { 0 };
    std::shared_ptr<OsPanGestureRecognizer> m_pan;
    std::shared_ptr<OsTapGestureRecognizer> m_tap;
    std::shared_ptr<class OsDisplayLink> m_animation;
};
