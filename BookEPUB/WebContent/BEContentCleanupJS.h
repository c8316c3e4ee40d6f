#pragma once

#include "BEJavascriptProvider.h"

#include <memory>
#include <string>

class BEContentCleanupJSOptions;

// Installs the content-cleanup script in every frame at document start.
class BEContentCleanupJS : public BEJavascriptProvider {
public:
    static std::shared_ptr<BEContentCleanupJS> create(std::shared_ptr<BEContentCleanupJSOptions const> options,
        std::optional<double> pageLength, std::optional<double> gapBetweenPages);

    std::optional<std::string> anyFrameJavascript(BEJavascriptInjectionTime) const override;
    std::optional<std::string> anyFrameJavascriptURL(BEJavascriptInjectionTime) const override;

    static std::string updateScriptWithOptions(BEContentCleanupJSOptions const&, double pageLength, double gapBetweenPages);

private:
    BEContentCleanupJS() = default;
    std::shared_ptr<BEContentCleanupJSOptions const> m_options;
    std::optional<double> m_pageLength;
    std::optional<double> m_gapBetweenPages;
};
