#include "BETriggerJS.h"

#include "BEContentScriptSources.h"

std::optional<std::string> BETriggerJS::mainFrameOnlyJavascript(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentEnd)
        return std::nullopt;
    return BESimpleTemplate::javascriptStringFromJavascriptSource(epub_trigger::source(), std::nullopt);
}

std::optional<std::string> BETriggerJS::mainFrameJavascriptURL(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentEnd)
        return std::nullopt;
    return BEJavascriptProviderUniqueURLForFilename(epub_trigger::sourceName());
}
