#pragma once

#include "OsGeometry.h"
#include "OsImage.h"
#include "OsObject.h"
#include "OsViewControllerTransitioning.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GZAssertion;

// An animator of a book's open (or close): the book grows from its cover on
// the shelf into the reader. What every open animator is given, and a plain
// animation of the cover into the page that the zooming, blooming and
// audiobook animators refine.
class RDContentOpenAnimating : public OsObject, public OsViewControllerAnimatedTransitioning {
public:
    bool isOpening() const { return m_opening; }

    std::optional<OsImage> const& coverImage() const { return m_coverImage; }
    void setCoverImage(std::optional<OsImage> image) { m_coverImage = std::move(image); }
    std::optional<OsImage> const& coverShadowImage() const { return m_coverShadowImage; }
    void setCoverShadowImage(std::optional<OsImage> image) { m_coverShadowImage = std::move(image); }
    // Where the closed cover lies, asked when the animation starts (the
    // cover may have moved since the request).
    using FrameBlock = std::function<OsRect()>;
    FrameBlock const& closedCoverFrameBlock() const { return m_closedCoverFrameBlock; }
    void setClosedCoverFrameBlock(FrameBlock block) { m_closedCoverFrameBlock = std::move(block); }
    // Runs just before the animation starts.
    std::function<void()> const& preTransitionBlock() const { return m_preTransitionBlock; }
    void setPreTransitionBlock(std::function<void()> block) { m_preTransitionBlock = std::move(block); }
    // Held for as long as the animation runs.
    void setAssertions(std::vector<std::shared_ptr<GZAssertion>> assertions) { m_assertions = std::move(assertions); }
    std::vector<std::shared_ptr<GZAssertion>> const& assertions() const { return m_assertions; }
    virtual bool statusBarHidden() const { return m_opening; }

    double transitionDuration(std::shared_ptr<OsViewControllerContextTransitioning> const&) const override { return m_duration; }
    void animateTransition(std::shared_ptr<OsViewControllerContextTransitioning> const&) override;

    std::string className() const override { return "RDContentOpenAnimating"; }

protected:
    RDContentOpenAnimating(bool opening, double duration) : m_opening(opening), m_duration(duration) { }

private:
    bool m_opening;
    double m_duration;
    std::optional<OsImage> m_coverImage;
    std::optional<OsImage> m_coverShadowImage;
    FrameBlock m_closedCoverFrameBlock;
    std::function<void()> m_preTransitionBlock;
    std::vector<std::shared_ptr<GZAssertion>> m_assertions;
};
