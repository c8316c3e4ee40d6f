#include "RDOpenPipelineDecision.h"

RDOpenPipelineDecision RDDecideOpenPipeline(RDOpenPipelineFacts const& facts)
{
    RDOpenPipelineDecision decision;
    bool forceLargeCover = facts.forceLargeCover;
    bool hasTop = facts.scenePresenterCount > 0;
    // A book opened while an audiobook plays on top of another book takes the
    // place of the book under the audiobook.
    if (!facts.hasCurrentPresenter && hasTop && facts.topPresenterIsAudiobook && facts.scenePresenterCount >= 2) {
        if (!facts.bookIsAudiobook) {
            decision.presenterUnderAudiobook = facts.scenePresenterCount - 2;
            forceLargeCover = true;
        } else {
            decision.presenterUnderAudiobook = facts.scenePresenterCount - 1;
        }
    }
    bool canOpenOverTop = facts.hasMinifiedPresenter && hasTop && facts.canOpenOverTop;
    bool useLargeCover = forceLargeCover && !facts.forceBeforeWelcome
        && (!facts.sameAsMinifiedPresenter || facts.skipExistingPresenterCheck);
    // A book that must first come from the cloud always opens behind its cover.
    if (!facts.assetCanOpen && (facts.assetIsCloud || facts.assetIsDownloading))
        useLargeCover = true;
    decision.useLargeCover = useLargeCover;

    if (facts.hasCurrentPresenter && !facts.closeAndReopen)
        decision.path = RDOpenPipelinePath::ReuseCurrentPresenter;
    else if (hasTop && !facts.forceExistingToClose && !canOpenOverTop && !decision.presenterUnderAudiobook)
        decision.path = RDOpenPipelinePath::NothingToDo;
    else if (canOpenOverTop)
        decision.path = RDOpenPipelinePath::Default;
    else if (useLargeCover || (facts.useLargeCoverIfNeeded && !facts.forceBeforeWelcome && facts.scenePresenterWantsLargeCover))
        decision.path = RDOpenPipelinePath::LargeCover;
    else
        decision.path = RDOpenPipelinePath::Default;
    return decision;
}
