#include "AudiobookPaletteStyleAnimationController.h"

#include "OsView.h"

void AudiobookPaletteStyleAnimationController::animateTransition(std::shared_ptr<OsViewControllerContextTransitioning> const& context)
{
    if (!context)
        return finish(false);
    auto container = context->containerView();
    auto presented = context->viewForKey(isReversed ? "from" : "to");
    if (container && presented && !isReversed)
        container->addSubview(presented);
    else if (presented && isReversed)
        presented->removeFromSuperview();
    bool completed = !context->transitionWasCancelled();
    context->completeTransition(completed);
    finish(completed);
}

void AudiobookPaletteStyleAnimationController::finish(bool completed)
{
    auto blocks = std::move(completionBlocks);
    completionBlocks.clear();
    for (auto const& block : blocks)
        block(completed);
}
