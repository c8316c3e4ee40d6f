#pragma once

#include "BEJavascriptProvider.h"

#include <memory>

// Installs "folira_object.js" (every frame, document start).
class BEFoliraObjectJS : public BEJavascriptProvider {
public:
    static std::shared_ptr<BEFoliraObjectJS> create() { return std::make_shared<BEFoliraObjectJS>(); }
    std::optional<std::string> anyFrameJavascript(BEJavascriptInjectionTime) const override;
    std::optional<std::string> anyFrameJavascriptURL(BEJavascriptInjectionTime) const override;
    std::vector<OsContentWorld> contentWorlds() const override { return { OsContentWorld::pageWorld(), BEEngineContentWorld() }; }
};
