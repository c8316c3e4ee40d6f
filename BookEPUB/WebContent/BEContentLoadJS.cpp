#include "BEContentLoadJS.h"

#include "BEContentScriptSources.h"

std::optional<std::string> BEContentLoadJS::mainFrameOnlyJavascript(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BESimpleTemplate::javascriptStringFromJavascriptSource(content_load::source(), std::nullopt);
}

std::optional<std::string> BEContentLoadJS::mainFrameJavascriptURL(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BEJavascriptProviderUniqueURLForFilename(content_load::sourceName());
}
