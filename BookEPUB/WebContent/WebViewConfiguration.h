#pragma once

#include "OsGeometry.h"

#include <functional>
#include <memory>
#include <string>

class BECFIUtilitiesJSOptions;
class BEContentCleanupJSOptions;
class BEStyleManaging;
class BEWebViewFactoryPaginationOptions;
class BEWebViewFactoryStylesheetSet;
class OsWebView;

// Everything the content loader applies to a pooled web view before and
// after a load.
struct WebViewConfiguration {
    OsSize size;
    std::shared_ptr<BEWebViewFactoryPaginationOptions> paginationOptions;
    std::shared_ptr<BECFIUtilitiesJSOptions> cfiOptions;
    std::shared_ptr<BEContentCleanupJSOptions> cleanupOptions;
    std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheetSet;
    std::shared_ptr<BEStyleManaging> styleManager;

    // Applies options and styles, registers the font, then updates the
    // scripts already in the page in one batch. The completion runs once
    // (also when a later configuration superseded this one's font request,
    // so a caller waiting on it never hangs).
    void apply(OsWebView&, bool afterLoad, std::function<void()> completion) const;
    std::string description() const;
};
