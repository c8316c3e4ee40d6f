#pragma once

#include "BEJavascriptProvider.h"

#include <memory>

// Installs the reading-system object in the page world of every frame.
class BEReadingSystemJS : public BEJavascriptProvider {
public:
    static std::shared_ptr<BEReadingSystemJS> create(uint64_t paginationMode);
    std::optional<std::string> anyFrameJavascript(BEJavascriptInjectionTime) const override;
    std::optional<std::string> anyFrameJavascriptURL(BEJavascriptInjectionTime) const override;
    std::vector<OsContentWorld> contentWorlds() const override { return { OsContentWorld::pageWorld() }; }

    static std::string _layoutStyleForPaginationMode(uint64_t);
    static bool _supportsTouchEvents() { return true; }
    static bool _supportsMouseEvents() { return false; }

private:
    explicit BEReadingSystemJS(uint64_t mode) : m_paginationMode(mode) { }
    uint64_t m_paginationMode;
};
