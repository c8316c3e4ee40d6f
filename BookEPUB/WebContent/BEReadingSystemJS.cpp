#include "BEReadingSystemJS.h"

#include "BEContentScriptSources.h"

std::shared_ptr<BEReadingSystemJS> BEReadingSystemJS::create(uint64_t paginationMode)
{
    return std::shared_ptr<BEReadingSystemJS>(new BEReadingSystemJS(paginationMode));
}

std::string BEReadingSystemJS::_layoutStyleForPaginationMode(uint64_t mode)
{
    if (mode == 1)
        return "fixed";
    if (mode >= 2 && mode <= 4)
        return "paginated";
    return "scrolling";
}

std::optional<std::string> BEReadingSystemJS::anyFrameJavascript(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BESimpleTemplate::javascriptStringFromJavascriptSource(reading_system::source(),
        OsDictionary { { "layoutStyle", OsValue(_layoutStyleForPaginationMode(m_paginationMode)) },
            { "touchEvents", OsValue(_supportsTouchEvents() ? "true" : "false") },
            { "mouseEvents", OsValue(_supportsMouseEvents() ? "true" : "false") } });
}

std::optional<std::string> BEReadingSystemJS::anyFrameJavascriptURL(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BEJavascriptProviderUniqueURLForFilename(reading_system::sourceName());
}
