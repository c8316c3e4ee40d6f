#pragma once

#include "BEJavascriptProvider.h"

#include <memory>

// Installs "epub_trigger.js" (top frame only, document end).
class BETriggerJS : public BEJavascriptProvider {
public:
    static std::shared_ptr<BETriggerJS> create() { return std::make_shared<BETriggerJS>(); }
    std::optional<std::string> mainFrameOnlyJavascript(BEJavascriptInjectionTime) const override;
    std::optional<std::string> mainFrameJavascriptURL(BEJavascriptInjectionTime) const override;
};
