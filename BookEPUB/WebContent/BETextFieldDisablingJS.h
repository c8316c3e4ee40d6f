#pragma once

#include "BEJavascriptProvider.h"

#include <memory>

// Installs "textfield_disabling.js" (every frame, document start).
class BETextFieldDisablingJS : public BEJavascriptProvider {
public:
    static std::shared_ptr<BETextFieldDisablingJS> create() { return std::make_shared<BETextFieldDisablingJS>(); }
    std::optional<std::string> anyFrameJavascript(BEJavascriptInjectionTime) const override;
    std::optional<std::string> anyFrameJavascriptURL(BEJavascriptInjectionTime) const override;
};
