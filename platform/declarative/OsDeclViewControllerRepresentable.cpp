#include "OsDeclViewControllerRepresentable.h"

#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"

namespace {
// Holds the represented view controller for as long as the element shows it,
// and keeps its containment in step with the window it is in.
class OsDeclViewControllerHostView final : public OsView {
public:
    static std::shared_ptr<OsDeclViewControllerHostView> create(std::shared_ptr<OsViewController> controller)
    {
        auto view = std::shared_ptr<OsDeclViewControllerHostView>(new OsDeclViewControllerHostView);
        view->m_controller = std::move(controller);
        if (view->m_controller) {
            auto content = view->m_controller->view();
            content->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
            content->setFrame(view->bounds());
            view->addSubview(content);
        }
        return view;
    }
    std::shared_ptr<OsViewController> const& controller() const { return m_controller; }

    void didMoveToWindow() override
    {
        OsView::didMoveToWindow();
        if (!m_controller)
            return;
        if (window()) {
            auto parent = nearestViewController();
            if (parent && m_controller->parentViewController() != parent) {
                if (m_controller->parentViewController())
                    detach();
                parent->addChildViewController(m_controller);
                m_controller->didMoveToParentViewController(parent);
            }
        } else if (m_controller->parentViewController()) {
            detach();
        }
    }
    void layoutSubviews() override
    {
        OsView::layoutSubviews();
        if (m_controller)
            if (auto content = m_controller->viewIfLoaded(); content && content->superview().get() == this)
                content->setFrame(bounds());
    }
    std::string className() const override { return "OsDeclViewControllerHostView"; }

private:
    OsDeclViewControllerHostView() : OsView(OsRectZero) { }
    std::shared_ptr<OsViewController> nearestViewController() const
    {
        for (auto responder = superview() ? superview()->sharedAs<OsResponder>() : nullptr; responder;
             responder = responder->nextResponder())
            if (auto controller = std::dynamic_pointer_cast<OsViewController>(responder))
                return controller;
        return nullptr;
    }
    void detach()
    {
        m_controller->willMoveToParentViewController(nullptr);
        m_controller->removeFromParentViewController();
        // Leaving the parent must not take the view out of this host.
        if (auto content = m_controller->viewIfLoaded(); content && content->superview().get() != this)
            addSubview(content);
    }
    std::shared_ptr<OsViewController> m_controller;
};
}

OsDeclView OsDeclViewControllerRepresentable(std::string name, std::function<std::shared_ptr<OsViewController>()> make,
    std::function<void(OsViewController&)> update, std::function<OsSize(OsDeclProposedSize)> sizeThatFits)
{
    auto fit = sizeThatFits ? std::move(sizeThatFits) : [](OsDeclProposedSize proposal) { return proposal.replacingUnspecified({ 10, 10 }); };
    return OsDeclViewRepresentable(
        std::move(name),
        // The graph updates every view it has just made, so make does not.
        [make = std::move(make)]() -> std::shared_ptr<OsView> { return OsDeclViewControllerHostView::create(make ? make() : nullptr); },
        [update = std::move(update)](OsView& view) {
            auto host = dynamic_cast<OsDeclViewControllerHostView*>(&view);
            if (update && host && host->controller())
                update(*host->controller());
        },
        std::move(fit));
}
