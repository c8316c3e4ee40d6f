#pragma once

#include "BEJavascriptProvider.h"

#include <memory>

// Installs "content_load.js" (top frame only, document start).
class BEContentLoadJS : public BEJavascriptProvider {
public:
    static std::shared_ptr<BEContentLoadJS> create() { return std::make_shared<BEContentLoadJS>(); }
    std::optional<std::string> mainFrameOnlyJavascript(BEJavascriptInjectionTime) const override;
    std::optional<std::string> mainFrameJavascriptURL(BEJavascriptInjectionTime) const override;
};
