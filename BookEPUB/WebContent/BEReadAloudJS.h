#pragma once

#include "BEJavascriptProvider.h"

#include <memory>

// Installs "read_aloud.js" (top frame only, document start).
class BEReadAloudJS : public BEJavascriptProvider {
public:
    static std::shared_ptr<BEReadAloudJS> create() { return std::make_shared<BEReadAloudJS>(); }
    std::optional<std::string> mainFrameOnlyJavascript(BEJavascriptInjectionTime) const override;
    std::optional<std::string> mainFrameJavascriptURL(BEJavascriptInjectionTime) const override;
};
