#include "BEReadAloudJS.h"

#include "BEContentScriptSources.h"

std::optional<std::string> BEReadAloudJS::mainFrameOnlyJavascript(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BESimpleTemplate::javascriptStringFromJavascriptSource(read_aloud::source(), std::nullopt);
}

std::optional<std::string> BEReadAloudJS::mainFrameJavascriptURL(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BEJavascriptProviderUniqueURLForFilename(read_aloud::sourceName());
}
