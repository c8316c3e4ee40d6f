#include "ExpandedContentAnimator.h"

#include "OsImageView.h"
#include "OsLog.h"
#include "OsView.h"

#include <functional>

namespace {
OsLog const& expandedContentAnimatorLog()
{
    static OsLog const log("com.kestrane.Folira.BookEPUB", "ExpandedContentAnimator");
    return log;
}
} // namespace

std::shared_ptr<ExpandedContentAnimator> ExpandedContentAnimator::create(bool presenting, OsRect rect, bool interactive)
{
    return std::shared_ptr<ExpandedContentAnimator>(new ExpandedContentAnimator(presenting, rect, interactive));
}

ExpandedContentAnimator::ExpandedContentAnimator(bool presenting, OsRect rect, bool interactive)
    : m_rect(rect)
    , m_presenting(presenting)
    , m_interactive(interactive)
    , m_shimView(OsView::create())
    , m_landingShimView(OsView::create())
{
    setDuration(animationDuration);
}

void ExpandedContentAnimator::setImage(std::optional<OsImage> image)
{
    m_image = std::move(image);
    if (m_image) {
        // The earlier flying view is dropped where it stands.
        m_viewForAnimation = OsImageView::create(*m_image);
        return;
    }
    if (m_viewForAnimation)
        m_viewForAnimation->removeFromSuperview();
    m_viewForAnimation.reset();
}

std::shared_ptr<OsPercentDrivenInteractiveTransition> ExpandedContentAnimator::interactiveAnimator()
{
    if (!m_interactive)
        return nullptr;
    return std::shared_ptr<OsPercentDrivenInteractiveTransition>(shared_from_this(), this);
}

double ExpandedContentAnimator::transitionDuration(std::shared_ptr<OsViewControllerContextTransitioning> const&) const
{
    return animationDuration;
}

std::optional<ExpandedContentAnimator::AnimationSetup> ExpandedContentAnimator::makeAnimationSetup(
    std::shared_ptr<OsViewControllerContextTransitioning> const& context)
{
    auto fail = [] {
        expandedContentAnimatorLog().error("Failed to get any view information to properly setup `{}`", "ExpandedContentAnimator");
        return std::optional<AnimationSetup>();
    };
    if (!context)
        return fail();
    auto toView = context->viewForKey(OsViewControllerContextTransitioning::toKey);
    auto fromView = context->viewForKey(OsViewControllerContextTransitioning::fromKey);
    auto container = context->containerView();
    std::shared_ptr<OsView> source;
    if (toView) {
        if (container)
            toView->setFrame(container->bounds());
        source = toView;
    } else {
        source = fromView;
    }
    if (!source || source->subviews().empty())
        return fail();
    auto firstSubview = source->subviews().front();
    source->layoutIfNeeded();

    // The viewer keeps its picture three levels down: its content, a scroll
    // view, the image view.
    OsRect frame;
    OsViewContentMode mode = OsViewContentMode::ScaleAspectFit;
    std::shared_ptr<OsImageView> pictureView;
    if (auto const& level1 = source->subviews(); !level1.empty()) {
        if (auto const& level2 = level1.front()->subviews(); !level2.empty()) {
            if (auto const& level3 = level2.front()->subviews(); !level3.empty())
                pictureView = std::dynamic_pointer_cast<OsImageView>(level3.front());
        }
    }
    if (pictureView) {
        setImage(pictureView->image());
        frame = pictureView->frame();
        mode = pictureView->contentMode();
    } else {
        frame = firstSubview->frame();
    }
    if (!m_viewForAnimation)
        m_viewForAnimation = source->snapshotViewAfterScreenUpdates(false);
    if (m_viewForAnimation)
        m_viewForAnimation->setContentMode(mode);
    return AnimationSetup { frame, source->backgroundColor(), mode, container ? container->bounds() : OsRectZero };
}

void ExpandedContentAnimator::preparePresentation(OsView& expanded, OsView& container, AnimationSetup const& setup)
{
    auto expandedView = expanded.sharedAs<OsView>();
    container.addSubview(expandedView);
    expanded.setAlpha(0);
    container.addSubview(m_shimView);
    expanded.addSubview(m_landingShimView);
    container.addSubview(m_viewForAnimation);
    m_shimView->setFrame(m_rect);
    m_landingShimView->setFrame(setup.containerFrame);
    m_landingShimView->setCenter(expanded.center());
    m_viewForAnimation->setFrame(m_rect);
    container.bringSubviewToFront(m_shimView);
    expanded.bringSubviewToFront(m_landingShimView);
    container.bringSubviewToFront(m_viewForAnimation);
}

void ExpandedContentAnimator::prepareDismissal(OsView& expanded, OsView& container, AnimationSetup const& setup)
{
    auto expandedView = expanded.sharedAs<OsView>();
    container.addSubview(expandedView);
    container.bringSubviewToFront(expandedView);
    expanded.setAlpha(1);
    expanded.addSubview(m_shimView);
    container.addSubview(m_landingShimView);
    container.addSubview(m_viewForAnimation);
    m_viewForAnimation->setFrame(setup.finalAnimationFrame);
    m_viewForAnimation->setCenter(expanded.center());
    m_shimView->setFrame(m_viewForAnimation->frame());
    m_landingShimView->setFrame(m_rect);
    expanded.bringSubviewToFront(m_shimView);
    container.bringSubviewToFront(m_landingShimView);
    container.bringSubviewToFront(m_viewForAnimation);
}

void ExpandedContentAnimator::animateTransition(std::shared_ptr<OsViewControllerContextTransitioning> const& context)
{
    auto const& log = expandedContentAnimatorLog();
    auto setup = makeAnimationSetup(context);
    if (!setup || !m_viewForAnimation) {
        log.error("failed to setup expanded content animation -- marking transition incomplete");
        if (context)
            context->completeTransition(false);
        return;
    }
    auto toView = context->viewForKey(OsViewControllerContextTransitioning::toKey);
    auto fromView = context->viewForKey(OsViewControllerContextTransitioning::fromKey);
    auto container = context->containerView();
    m_shimView->setBackgroundColor(setup->backgroundColor);
    m_landingShimView->setBackgroundColor(setup->backgroundColor);

    std::shared_ptr<OsView> expanded;
    bool presentingNow = m_presenting && toView;
    bool dismissingNow = !m_presenting && fromView;
    if (!m_viewForAnimation) {
        log.error("We did not have a view to animate");
        presentingNow = dismissingNow = false;
    }
    if ((!presentingNow && !dismissingNow) || !container) {
        log.error("Failed to setup necessary animations for expanded content transition - failing presentation");
        context->completeTransition(false);
        return;
    }
    expanded = presentingNow ? toView : fromView;
    auto self = shared_from_this();
    auto flying = m_viewForAnimation;
    std::function<void()> animations;
    std::function<void()> completion;
    if (presentingNow) {
        preparePresentation(*expanded, *container, *setup);
        OsRect finalFrame = setup->finalAnimationFrame;
        animations = [expanded, flying, finalFrame] {
            expanded->setAlpha(1);
            flying->setFrame(finalFrame);
            flying->setCenter(expanded->center());
        };
        completion = [self, expanded] {
            expanded->setAlpha(1);
            self->m_shimView->removeFromSuperview();
            self->m_landingShimView->removeFromSuperview();
            if (self->m_viewForAnimation)
                self->m_viewForAnimation->removeFromSuperview();
        };
    } else {
        prepareDismissal(*expanded, *container, *setup);
        OsRect rect = m_rect;
        animations = [expanded, flying, rect] {
            flying->setFrame(rect);
            expanded->setAlpha(0);
        };
        completion = [self, expanded] {
            expanded->removeFromSuperview();
            // A closing always leaves the next opening to start afresh.
            self->setImage(std::nullopt);
            self->m_shimView->removeFromSuperview();
            self->m_landingShimView->removeFromSuperview();
        };
    }
    OsView::animateWithDuration(animationDuration, 0, OsViewAnimationOptions {}, animations,
        [context, completion](bool finished) {
            completion();
            context->completeTransition(finished);
        });
}
