#pragma once

#include "OsDeclView.h"

#include <memory>
#include <optional>
#include <string>

class BEStyleManaging;

// Shows a piece of markup (a theme preview) in a web view drawn with a
// theme's style manager, font family and text zoom. The page is data: it
// runs no script and follows no link.
struct WebView : OsDeclComponentOf<WebView> {
    OsDeclBinding<std::string> text;
    // Carried for the caller; the view does not read it.
    std::optional<OsFloat> width;
    OsFloat fontSize { 1 };
    std::shared_ptr<BEStyleManaging> styleManager;
    std::string fontFamily;

    OsDeclView body(OsDeclContext&) const override;
};
