#include "SnapshotImageView.h"

#include "ChromeStyle.h"
#include "OsImageView.h"

#include <charconv>

std::string SnapshotImageView::plainDecimal(double value)
{
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

std::string SnapshotImageView::loadedDescription(std::optional<OsImage> const& image)
{
    if (!image)
        return "Not loaded";
    auto size = image->size();
    return plainDecimal(size.width) + " x " + plainDecimal(size.height);
}

OsDeclView SnapshotImageView::body(OsDeclContext&) const
{
    std::optional<OsImage> current = image ? image.value() : std::nullopt;
    bool loaded = current.has_value();
    logger.debug("ImageView refreshed for page {} {}", pageIndex, loadedDescription(current));

    OsColor pageColor = chromeStyle ? chromeStyle->pageBackgroundColor.value() : OsColor::whiteColor();
    auto placeholder = OsDeclRectangle(pageColor).frame(size.width, size.height).opacity(loaded ? 0 : 1);

    // The picture keeps its own aspect ratio inside the page size.
    auto picture = OsDeclViewRepresentable(
        "SnapshotImage",
        [] {
            auto view = OsImageView::create();
            view->setContentMode(OsViewContentMode::ScaleAspectFit);
            return view;
        },
        [current](OsView& view) { static_cast<OsImageView&>(view).setImage(current); },
        [size = size](OsDeclProposedSize) { return size; });
    picture = picture.opacity(loaded ? 1 : 0).frame(size.width, size.height).fixedSize();

    auto spinner = OsDeclViewRepresentable(
        "SnapshotSpinner",
        [] {
            auto view = OsActivityIndicatorView::create();
            view->startAnimating();
            return view;
        },
        {}, [](OsDeclProposedSize) { return OsSize { 20, 20 }; });
    spinner = spinner.frame(size.width, size.height).opacity(loaded ? 0 : 1);

    return OsDeclZStack({ placeholder, picture, spinner }).animation<bool>(std::nullopt, loaded);
}
