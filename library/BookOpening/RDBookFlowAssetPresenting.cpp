#include "RDBookFlowAssetPresenting.h"

#include "RDBasePresentingViewController.h"

#include "OsAlertController.h"

std::shared_ptr<OsViewController> RDModalBookFlowAssetPresenter::topViewController() const
{
    auto top = m_root.lock();
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

std::vector<std::shared_ptr<RDBasePresentingViewController>> RDModalBookFlowAssetPresenter::presenterAssetPresenters()
{
    std::vector<std::shared_ptr<RDBasePresentingViewController>> presenters;
    for (auto controller = m_root.lock(); controller; controller = controller->presentedViewController()) {
        if (auto presenter = std::dynamic_pointer_cast<RDBasePresentingViewController>(controller); presenter && !presenter->isBeingDismissed())
            presenters.push_back(presenter);
    }
    return presenters;
}

void RDModalBookFlowAssetPresenter::presenterPresentViewController(std::shared_ptr<RDBasePresentingViewController> const& presenter, bool animated,
    std::function<void()> completion)
{
    presentOnTop(presenter, animated, std::move(completion));
}

void RDModalBookFlowAssetPresenter::presenterClosePresenter(std::shared_ptr<RDBasePresentingViewController> const& presenter, bool animated,
    std::function<void()> completion)
{
    auto presenting = presenter ? presenter->presentingViewController() : nullptr;
    if (!presenting) {
        if (completion)
            completion();
        return;
    }
    // Dismissing from the view controller under the book takes the book and
    // everything over it away.
    presenting->dismissViewController(animated, std::move(completion));
}

void RDModalBookFlowAssetPresenter::presenterPopToPresenter(std::shared_ptr<RDBasePresentingViewController> const& presenter,
    std::function<void()> completion)
{
    if (!presenter || !presenter->presentedViewController()) {
        if (completion)
            completion();
        return;
    }
    presenter->dismissViewController(false, std::move(completion));
}

void RDModalBookFlowAssetPresenter::presenterShowAlertController(std::shared_ptr<OsAlertController> const& alert, bool animated)
{
    presenterShowAlertControllerWithCompletion(alert, animated, {});
}

void RDModalBookFlowAssetPresenter::presenterShowAlertControllerWithCompletion(std::shared_ptr<OsAlertController> const& alert, bool animated,
    std::function<void()> completion)
{
    presentOnTop(alert, animated, std::move(completion));
}

void RDModalBookFlowAssetPresenter::presentOnTop(std::shared_ptr<OsViewController> const& controller, bool animated, std::function<void()> completion)
{
    auto top = topViewController();
    if (!top) {
        // Nothing to present on: the caller still hears that the step ended.
        if (completion)
            completion();
        return;
    }
    top->presentViewController(controller, animated, std::move(completion));
}
