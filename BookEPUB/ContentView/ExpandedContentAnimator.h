#pragma once

#include "OsColor.h"
#include "OsGeometry.h"
#include "OsImage.h"
#include "OsLayer.h"
#include "OsPercentDrivenInteractiveTransition.h"
#include "OsViewControllerTransitioning.h"

#include <memory>
#include <optional>

class OsView;

// Flies a picture of an expanded item (a figure, a table, an image) between
// its place on the page and its place in the full-screen viewer, while the
// viewer fades in or out; two plain covers in the viewer's background colour
// hide what must not show during the flight.
class ExpandedContentAnimator : public OsPercentDrivenInteractiveTransition,
                                public OsViewControllerAnimatedTransitioning,
                                public std::enable_shared_from_this<ExpandedContentAnimator> {
public:
    static constexpr double animationDuration = 0.3;

    struct AnimationSetup {
        OsRect finalAnimationFrame;
        std::optional<OsColor> backgroundColor;
        OsViewContentMode preferredContentMode { OsViewContentMode::ScaleAspectFit };
        OsRect containerFrame;
    };

    static std::shared_ptr<ExpandedContentAnimator> create(bool presenting, OsRect rect, bool interactive);

    OsRect rect() const { return m_rect; }
    void setRect(OsRect rect) { m_rect = rect; }
    bool presenting() const { return m_presenting; }
    void setPresenting(bool presenting) { m_presenting = presenting; }
    bool interactive() const { return m_interactive; }

    std::optional<OsImage> const& image() const { return m_image; }
    // A picture makes a new flying image view of it; none removes and clears it.
    void setImage(std::optional<OsImage>);
    std::shared_ptr<OsView> const& viewForAnimation() const { return m_viewForAnimation; }
    std::shared_ptr<OsView> const& shimView() const { return m_shimView; }
    std::shared_ptr<OsView> const& landingShimView() const { return m_landingShimView; }

    // The animator itself when the transition is driven interactively.
    std::shared_ptr<OsPercentDrivenInteractiveTransition> interactiveAnimator();

    double transitionDuration(std::shared_ptr<OsViewControllerContextTransitioning> const&) const override;
    // Always ends the transition through the context: false on every failure,
    // otherwise the animation's finished flag.
    void animateTransition(std::shared_ptr<OsViewControllerContextTransitioning> const&) override;

    std::optional<AnimationSetup> makeAnimationSetup(std::shared_ptr<OsViewControllerContextTransitioning> const&);

private:
    ExpandedContentAnimator(bool presenting, OsRect rect, bool interactive);

    void preparePresentation(OsView& expanded, OsView& container, AnimationSetup const&);
    void prepareDismissal(OsView& expanded, OsView& container, AnimationSetup const&);

    OsRect m_rect;
    bool m_presenting;
    bool m_interactive;
    std::optional<OsImage> m_image;
    std::shared_ptr<OsView> m_viewForAnimation;
    std::shared_ptr<OsView> m_shimView;
    std::shared_ptr<OsView> m_landingShimView;
};
