#include "OsPresentationController.h"

#include "OsView.h"
#include "OsViewController.h"

std::shared_ptr<OsPresentationController> OsPresentationController::create(std::shared_ptr<OsViewController> const& presented)
{
    std::shared_ptr<OsPresentationController> controller(new OsPresentationController);
    controller->m_presented = presented;
    return controller;
}

std::shared_ptr<OsViewController> OsPresentationController::presentingViewController() const
{
    auto presented = m_presented.lock();
    return presented ? presented->presentingViewController() : nullptr;
}

OsModalPresentationStyle OsPresentationController::presentationStyle() const
{
    if (m_adaptedStyle)
        return *m_adaptedStyle;
    auto presented = m_presented.lock();
    return presented ? presented->modalPresentationStyle() : OsModalPresentationStyle::FullScreen;
}

std::shared_ptr<OsView> OsPresentationController::presentedView() const
{
    auto presented = m_presented.lock();
    return presented ? presented->viewIfLoaded() : nullptr;
}

OsModalPresentationStyle OsPresentationController::adaptivePresentationStyleForTraitCollection(OsTraitCollection const&) const
{
    auto presented = m_presented.lock();
    return presented ? presented->modalPresentationStyle() : OsModalPresentationStyle::FullScreen;
}

OsRect OsPresentationController::frameOfPresentedViewInContainerView() const
{
    auto presented = m_presented.lock();
    if (!presented)
        return m_containerBounds;
    if (m_adaptedStyle && *m_adaptedStyle != presented->modalPresentationStyle())
        return OsViewController::standardFrameForPresentation(*m_adaptedStyle, m_containerBounds, presented->preferredContentSize());
    return presented->frameForPresentationInContainer(m_containerBounds);
}

void OsPresentationController::containerViewDidLayout()
{
    if (auto view = presentedView(); view && m_presenting)
        view->setFrame(frameOfPresentedViewInContainerView());
}

void OsPresentationController::prepareForPresentation(std::shared_ptr<OsView> const& container, OsRect containerBounds, OsTraitCollection const& traits,
    std::optional<OsModalPresentationStyle> given)
{
    m_containerView = container;
    m_containerBounds = containerBounds;
    m_traits = traits;
    m_adaptedStyle.reset();
    m_dismissedInteractively = false;
    auto style = given ? *given : adaptivePresentationStyleForTraitCollection(traits);
    if (auto presented = m_presented.lock(); presented && style != presented->modalPresentationStyle())
        m_adaptedStyle = style;
    m_presenting = true;
}

void OsPresentationController::endPresentation()
{
    m_presenting = false;
}

bool OsPresentationController::attemptInteractiveDismissal()
{
    auto presented = m_presented.lock();
    if (!presented || !presented->presentingViewController() || presented->isBeingPresented() || presented->isBeingDismissed())
        return false;
    auto style = presentationStyle();
    bool sheet = style == OsModalPresentationStyle::Automatic || style == OsModalPresentationStyle::PageSheet
        || style == OsModalPresentationStyle::FormSheet;
    if (!sheet)
        return false;
    auto self = sharedAs<OsPresentationController>();
    auto delegate = m_delegate.lock();
    if (presented->isModalInPresentation() || (delegate && !delegate->presentationControllerShouldDismiss(*this))) {
        if (delegate)
            delegate->presentationControllerDidAttemptToDismiss(*this);
        return false;
    }
    if (delegate)
        delegate->presentationControllerWillDismiss(*this);
    noteInteractiveDismissal();
    if (auto owner = presented->presentationController(); owner.get() != this)
        owner->noteInteractiveDismissal(); // an adaptive sheet speaks for its popover
    std::weak_ptr<OsAdaptivePresentationControllerDelegate> weakDelegate = delegate;
    presented->dismissViewController(true, [self, weakDelegate] {
        if (auto delegate = weakDelegate.lock())
            delegate->presentationControllerDidDismiss(*self);
    });
    return true;
}
