#pragma once

#include "OsDeclView.h"

#include <memory>
#include <optional>
#include <string>

class BEStyleManaging;

// A web view that renders a theme preview: markup drawn with a theme's
// style manager and font family at a text zoom. The markup is loaded again
// on every update.
struct WebView : OsDeclComponentOf<WebView> {
    OsDeclBinding<std::string> text;
    std::optional<OsFloat> width;
    OsFloat fontSize { 1 };
    std::shared_ptr<BEStyleManaging> styleManager;
    std::string fontFamily;
    OsDeclView body(OsDeclContext&) const override;
};
