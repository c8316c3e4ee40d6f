#include "BEFoliraObjectJS.h"

#include "BEContentScriptSources.h"

std::optional<std::string> BEFoliraObjectJS::anyFrameJavascript(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BESimpleTemplate::javascriptStringFromJavascriptSource(folira_object::source(), std::nullopt);
}

std::optional<std::string> BEFoliraObjectJS::anyFrameJavascriptURL(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BEJavascriptProviderUniqueURLForFilename(folira_object::sourceName());
}
