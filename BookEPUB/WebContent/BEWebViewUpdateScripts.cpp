#include "BEWebViewUpdateScripts.h"

#include "BECFIUtilitiesJS.h"
#include "BECFIUtilitiesJSOptions.h"
#include "BEContentCleanupJS.h"
#include "BEContentCleanupJSOptions.h"
#include "BEContentLayoutInfo.h"
#include "BEContentSupportJS.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "WebViewConfiguration.h"

std::vector<std::pair<std::string, std::string>> BEWebViewUpdateScripts(WebViewConfiguration const& configuration, bool afterLoad)
{
    auto options = configuration.paginationOptions ? configuration.paginationOptions : BEWebViewFactoryPaginationOptions::create();
    auto cfiOptions = configuration.cfiOptions ? configuration.cfiOptions : BECFIUtilitiesJSOptions::create();
    auto cleanupOptions = configuration.cleanupOptions ? configuration.cleanupOptions : BEContentCleanupJSOptions::create();
    std::vector<std::pair<std::string, std::string>> scripts {
        { "_contentUpdate", BEContentLayoutInfo::updateScriptWithOptions(*options) },
        { "_cfiUpdate", BECFIUtilitiesJS::updateScriptWithOptions(*cfiOptions, options->gapBetweenPages(), options->mode() == 4) },
        { "_cleanupUpdate", BEContentCleanupJS::updateScriptWithOptions(*cleanupOptions, options->pageLength(), options->gapBetweenPages()) },
    };
    if (afterLoad)
        scripts.emplace_back("performAfterLoad", BEContentSupportJS::performAfterLoad());
    return scripts;
}
