#pragma once

#include "OsGeometry.h"
#include "OsImage.h"
#include "OsURL.h"

#include <memory>
#include <optional>
#include <string>

class BookEntityType;
class OsViewController;

// The viewers a page opens for a figure: a picture of the book shown on its
// own, and a 3-D model. Only the open book's own files are shown, and a
// picture is decoded within byte and pixel caps.
class ExpandedContentModuleFactory {
public:
    // A picture bigger than this (encoded, or once decoded) is not shown.
    static constexpr size_t maximumImageBytes = 32 * 1024 * 1024;
    static constexpr int64_t maximumImagePixels = 40'000'000;

    // None: the platform draws no 3-D models.
    static std::shared_ptr<OsViewController> modelViewController(std::string const& href, bool dark, std::optional<OsURL> const& baseURL);
    // None when the href is not a file of the book, or not a picture within the caps.
    static std::shared_ptr<OsViewController> imageViewController(std::string const& href, bool dark, std::optional<std::string> const& title,
        BookEntityType const& bookEntity);
    static std::shared_ptr<OsViewController> imageViewController(OsImage const& image, bool dark, std::optional<std::string> const& title);
};
