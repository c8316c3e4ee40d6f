#include "ExpandedContentModuleFactory.h"

#include "BEURLHandlerAssetInfo.h"
#include "BookEntityType.h"
#include "OsColor.h"
#include "OsImageView.h"
#include "OsLog.h"
#include "OsView.h"
#include "OsViewController.h"

namespace {
OsLog const& expandedContentLog()
{
    static OsLog log { "com.kestrane.Folira", "ExpandedContentModuleFactory" };
    return log;
}
}

std::shared_ptr<OsViewController> ExpandedContentModuleFactory::modelViewController(std::string const& href, bool, std::optional<OsURL> const&)
{
    expandedContentLog().info("No viewer for the 3-D model {}", OsPrivate(href));
    return nullptr;
}

std::shared_ptr<OsViewController> ExpandedContentModuleFactory::imageViewController(std::string const& href, bool dark,
    std::optional<std::string> const& title, BookEntityType const& bookEntity)
{
    auto url = OsURL::parse(href);
    // Only the open book's files, by the book's own schemes. The
    // book's cache item resolves the path and refuses anything outside the
    // book's folder.
    if (!url || (url->scheme() != BEURLSchemeFolira && url->scheme() != BEURLSchemeFoliraImg))
        return nullptr;
    auto data = BEURLHandlerImageDataForFoliraURLUsingCacheItem(*url, bookEntity.protocolCacheItem());
    if (!data)
        return nullptr;
    auto image = OsImage::imageWithData(*data, 1, OsImageDecodeLimits { maximumImageBytes, maximumImagePixels });
    if (!image) {
        expandedContentLog().error("Cannot show the picture {}: {}", OsPrivate(href), image.error().description());
        return nullptr;
    }
    return imageViewController(*image, dark, title);
}

std::shared_ptr<OsViewController> ExpandedContentModuleFactory::imageViewController(OsImage const& image, bool dark, std::optional<std::string> const& title)
{
    auto controller = OsViewController::create();
    if (title)
        controller->setTitle(*title);
    auto view = controller->view();
    view->setBackgroundColor(dark ? OsColor::blackColor() : OsColor::whiteColor());
    auto imageView = OsImageView::create(image, view->bounds());
    imageView->setContentMode(OsViewContentMode::ScaleAspectFit);
    imageView->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
    imageView->setAccessibilityLabel(title.value_or(std::string()));
    view->addSubview(imageView);
    return controller;
}
