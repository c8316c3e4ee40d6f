#include "RDContentOpenAnimating.h"

#include "RDBookOpenAnimator.h"

#include "OsImageView.h"
#include "OsView.h"
#include "OsViewController.h"

void RDContentOpenAnimating::animateTransition(std::shared_ptr<OsViewControllerContextTransitioning> const& context)
{
    auto container = context->containerView();
    auto to = context->viewForKey(OsViewControllerContextTransitioning::toKey);
    auto from = context->viewForKey(OsViewControllerContextTransitioning::fromKey);
    if (m_preTransitionBlock)
        m_preTransitionBlock();
    if (!container || !to) {
        context->completeTransition(!context->transitionWasCancelled());
        return;
    }
    auto bounds = container->bounds();
    to->setFrame(bounds);
    container->addSubview(to);
    // The cover moves between where it lies on the shelf and the page while
    // the reader fades in (or out, when closing).
    std::shared_ptr<OsImageView> cover;
    auto closed = m_closedCoverFrameBlock ? m_closedCoverFrameBlock() : OsRectZero;
    if (m_coverImage && !closed.isEmpty()) {
        auto open = RDBookOpenAnimator::frameForImageFitInFrame(*m_coverImage, bounds);
        cover = OsImageView::create(m_coverImage, m_opening ? closed : open);
        container->addSubview(cover);
        to->setAlpha(0);
        auto target = m_opening ? open : closed;
        OsView::animateWithDuration(m_duration, [cover, to, target] {
            cover->setFrame(target);
            cover->setAlpha(0);
            to->setAlpha(1);
        }, [context, cover, from, to](bool) {
            cover->removeFromSuperview();
            bool completed = !context->transitionWasCancelled();
            if (completed && from && from != to)
                from->removeFromSuperview();
            context->completeTransition(completed);
        });
        return;
    }
    to->setAlpha(0);
    OsView::animateWithDuration(m_duration, [to] { to->setAlpha(1); }, [context, from, to](bool) {
        bool completed = !context->transitionWasCancelled();
        if (completed && from && from != to)
            from->removeFromSuperview();
        context->completeTransition(completed);
    });
}
