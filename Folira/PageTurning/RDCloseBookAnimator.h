#pragma once

#include "OsGeometry.h"
#include "OsImage.h"
#include "OsObject.h"
#include "OsViewControllerTransitioning.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class HXCoverAnimatingSource;
class OsView;
class RDContentOpenAnimationHelper;

// Closes a reflowable book: the shown page shrinks onto the book's cover on
// the screen behind, which grows from three quarters of its size while a
// dark veil over it clears, and the cover (or the spread picture the library
// shows) fades in over the shrinking page.
class RDCloseBookAnimator : public OsObject, public OsViewControllerAnimatedTransitioning {
public:
    using SpreadSnapshotProvider = std::function<void(std::function<void(OsImage)> completion)>;
    struct CrossFadeContent {
        std::variant<std::monostate, OsImage, SpreadSnapshotProvider> value;
    };
    // Finds the view controller that shows the page (the first visible child
    // of the dismissed controller that can tell).
    using ContentViewLookup = std::function<std::shared_ptr<OsView>(std::shared_ptr<OsViewController> const&)>;

    static std::shared_ptr<RDCloseBookAnimator> create(std::shared_ptr<RDContentOpenAnimationHelper>, std::shared_ptr<HXCoverAnimatingSource>);

    std::optional<OsImage> coverImage() const;
    void setCoverImage(std::optional<OsImage>);
    SpreadSnapshotProvider spreadSnapshot() const;
    void setSpreadSnapshot(SpreadSnapshotProvider);
    std::function<void()> const& animationComplete() const { return m_animationComplete; }
    void setAnimationComplete(std::function<void()> block) { m_animationComplete = std::move(block); }
    void setContentViewLookup(ContentViewLookup lookup) { m_contentViewLookup = std::move(lookup); }

    double transitionDuration(std::shared_ptr<OsViewControllerContextTransitioning> const&) const override { return 0.25; }
    void animateTransition(std::shared_ptr<OsViewControllerContextTransitioning> const&) override;

    // How long a spread picture may take before the close goes on without it.
    static constexpr double spreadSnapshotTimeout = 1.0;
    static double springSettlingDuration();
    std::string className() const override { return "RDCloseBookAnimator"; }

private:
    RDCloseBookAnimator(std::shared_ptr<RDContentOpenAnimationHelper>, std::shared_ptr<HXCoverAnimatingSource>);
    struct Scene;
    OsRect targetRect(OsViewControllerContextTransitioning&, std::shared_ptr<OsView> const& revealed, OsSize imageSize, bool fit) const;
    void animate(std::shared_ptr<Scene>, OsRect target);
    void post(char const* event);

    CrossFadeContent m_crossFadeContent;
    std::function<void()> m_animationComplete;
    std::shared_ptr<RDContentOpenAnimationHelper> m_contentHelper;
    std::shared_ptr<HXCoverAnimatingSource> m_coverSource;
    ContentViewLookup m_contentViewLookup;
};
