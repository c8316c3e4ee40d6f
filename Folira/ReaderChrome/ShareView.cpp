#include "ShareView.h"

#include "AssetActivityItemProviding.h"
#include "BookReaderViewModel.h"
#include "OsDeclViewControllerRepresentable.h"
#include "OsLog.h"
#include "OsViewController.h"

OsDeclView ShareView::body(OsDeclContext&) const
{
    auto provider = viewModel ? viewModel->assetActivityItemProvider() : nullptr;
    ShareSheet sheet;
    sheet.activityItemProvider = provider;
    return OsDeclHStack({ OsDeclMake<ShareSheet>(std::move(sheet)).clipped() }, OsDeclVerticalAlignment::Top);
}

OsDeclView ShareSheet::body(OsDeclContext&) const
{
    std::weak_ptr<AssetActivityItemProviding> weak = activityItemProvider;
    return OsDeclViewControllerRepresentable("ShareSheet", [weak]() -> std::shared_ptr<OsViewController> {
        auto provider = weak.lock();
        auto controller = provider ? provider->activityViewController() : nullptr;
        if (!controller) {
            static OsLog log("com.kestrane.Folira", "ShareView");
            log.error("could not create share sheet");
            // Nothing to share: an empty screen in its place.
            return OsViewController::create();
        }
        return controller;
    });
}
