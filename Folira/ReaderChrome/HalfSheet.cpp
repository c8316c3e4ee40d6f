#include "HalfSheet.h"

#include "OsDeclHostingController.h"
#include "OsDeclViewControllerRepresentable.h"
#include "OsSheetPresentationController.h"
#include "OsView.h"
#include "OsViewController.h"

std::shared_ptr<HalfSheet::Coordinator> HalfSheet::Coordinator::create(HalfSheet parent, OsDeclView rootView)
{
    auto host = OsDeclHostingController::create(std::move(rootView));
    host->setModalPresentationStyle(OsModalPresentationStyle::PageSheet);
    return std::shared_ptr<Coordinator>(new Coordinator(std::move(parent), std::move(host)));
}

HalfSheet::Coordinator::Coordinator(HalfSheet parent, std::shared_ptr<OsDeclHostingController> host)
    : m_host(std::move(host))
    , m_parent(std::move(parent))
{
}

void HalfSheet::Coordinator::presentationControllerDidDismiss(OsPresentationController&)
{
    // The owner resets its flag in onDismiss; the binding is not written here.
    if (m_parent.onDismiss)
        m_parent.onDismiss();
}

namespace {

// What the presenter shows: presentations from a child are made by the top of
// its hierarchy, so that is where they are found.
std::shared_ptr<OsViewController> halfSheetPresentedBy(OsViewController& presenter)
{
    if (auto own = presenter.presentedViewController())
        return own;
    auto top = presenter.parentViewController();
    while (top && top->parentViewController())
        top = top->parentViewController();
    return top ? top->presentedViewController() : nullptr;
}

} // namespace

void HalfSheet::updatePresenter(OsViewController& presenter, Coordinator& coordinator) const
{
    auto host = coordinator.host();
    auto presented = halfSheetPresentedBy(presenter);
    host->view()->setBackgroundColor(backgroundColor);
    host->setRootView(content());
    if (auto sheet = host->sheetPresentationController()) {
        OsFloat detentHeight = height;
        auto detent = OsSheetPresentationControllerDetent::customDetentWithIdentifier(detentIdentifier,
            [detentHeight](OsSheetPresentationControllerDetentResolutionContext const&) { return std::optional<double>(detentHeight); });
        sheet->invalidateDetents();
        sheet->setDetents({ detent });
        sheet->setPrefersEdgeAttachedInCompactHeight(true);
        sheet->setWidthFollowsPreferredContentSizeWhenEdgeAttached(true);
        sheet->setDelegate(std::static_pointer_cast<Coordinator>(coordinator.shared_from_this()));
    }
    if (isPresented.value()) {
        // Something else shown by the presenter keeps the sheet away, quietly.
        if (!presented)
            presenter.presentViewController(host, true);
        return;
    }
    if (presented && presented == host && !host->isBeingPresented() && !host->isBeingDismissed())
        presenter.dismissViewController(true);
}

OsDeclView HalfSheet::body(OsDeclContext& context) const
{
    auto& stored = context.element().storage<std::shared_ptr<Coordinator>>();
    if (!stored)
        stored = Coordinator::create(*this, content());
    std::weak_ptr<Coordinator> weakCoordinator = stored;
    auto sheet = *this;
    return OsDeclViewControllerRepresentable(
        "HalfSheet", [] { return OsViewController::create(); },
        [sheet, weakCoordinator](OsViewController& presenter) {
            if (auto coordinator = weakCoordinator.lock())
                sheet.updatePresenter(presenter, *coordinator);
        });
}

OsDeclView Blur::body(OsDeclContext&) const
{
    auto material = OsMaterial::forStyle(style);
    return OsDeclViewRepresentable(
        "Blur",
        [material] {
            auto view = OsView::create();
            view->layer()->setBackdropMaterial(material);
            return view;
        },
        [material](OsView& view) { view.layer()->setBackdropMaterial(material); });
}
