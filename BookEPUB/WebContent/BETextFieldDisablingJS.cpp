#include "BETextFieldDisablingJS.h"

#include "BEContentScriptSources.h"

std::optional<std::string> BETextFieldDisablingJS::anyFrameJavascript(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BESimpleTemplate::javascriptStringFromJavascriptSource(textfield_disabling::source(), std::nullopt);
}

std::optional<std::string> BETextFieldDisablingJS::anyFrameJavascriptURL(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BEJavascriptProviderUniqueURLForFilename(textfield_disabling::sourceName());
}
