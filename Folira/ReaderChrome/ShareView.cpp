#include "ShareView.h"

#include "AssetActivityItemProviding.h"
#include "BookReaderViewModel.h"
#include "OsDeclViewControllerRepresentable.h"
#include "OsViewController.h"

OsLog const& ShareSheet::logger()
{
    static OsLog const log("com.kestrane.Folira", "ShareSheet");
    return log;
}

OsDeclView ShareSheet::body(OsDeclContext&) const
{
    auto provider = activityItemProvider;
    return OsDeclViewControllerRepresentable("ShareSheet", [provider]() -> std::shared_ptr<OsViewController> {
        auto controller = provider ? provider->activityViewController() : nullptr;
        if (controller)
            return controller;
        // Nothing to share: the sheet stays empty rather than ending the program.
        logger().error("could not create share sheet");
        return OsViewController::create();
    });
}

OsDeclView ShareView::body(OsDeclContext&) const
{
    auto provider = viewModel ? viewModel->assetActivityItemProvider() : nullptr;
    // Whatever was shared before (a selection), this sheet shares the book.
    if (provider)
        provider->setShareType(AssetActivityShareType::book);
    ShareSheet sheet;
    sheet.activityItemProvider = provider;
    return OsDeclHStack({ OsDeclView(std::make_shared<ShareSheet const>(std::move(sheet))).clipped() }, OsDeclVerticalAlignment::Top);
}
