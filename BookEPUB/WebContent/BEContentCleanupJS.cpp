#include "BEContentCleanupJS.h"

#include "BEContentCleanupJSOptions.h"
#include "BEContentScriptSources.h"
#include "BEStringUtilities.h"
#include "BookEPUBBundle.h"
#include "OsJSON.h"

namespace BEContentCleanupJSDetail {
std::string number(double value)
{
    auto json = OsJSONSerialize(OsValue(value));
    if (!json)
        return "0";
    if (json->size() > 2 && json->substr(json->size() - 2) == ".0")
        json->resize(json->size() - 2);
    return *json;
}
}

std::shared_ptr<BEContentCleanupJS> BEContentCleanupJS::create(std::shared_ptr<BEContentCleanupJSOptions const> options,
    std::optional<double> pageLength, std::optional<double> gapBetweenPages)
{
    auto provider = std::shared_ptr<BEContentCleanupJS>(new BEContentCleanupJS());
    provider->m_options = std::move(options);
    provider->m_pageLength = pageLength;
    provider->m_gapBetweenPages = gapBetweenPages;
    return provider;
}

std::optional<std::string> BEContentCleanupJS::anyFrameJavascript(BEJavascriptInjectionTime time) const
{
    using namespace BEContentCleanupJSDetail;
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    auto placeholder = BookEPUBBundle()->localizedString("Image", "Image", "BookEPUB");
    return BESimpleTemplate::javascriptStringFromJavascriptSource(content_cleanup::source(),
        OsDictionary { { "bookInfo", OsValue(m_options ? be_escapedForScriptStringLiteral(m_options->jsonRepresentation().value_or("")) : "") },
            { "pageLength", OsValue(m_pageLength ? number(*m_pageLength) : std::string()) },
            { "gapBetweenPages", OsValue(m_gapBetweenPages ? number(*m_gapBetweenPages) : std::string()) },
            { "readingMode", OsValue(m_options ? std::to_string(m_options->readingMode()) : std::string()) },
            { "altTextPlaceholder", OsValue(be_scriptStringLiteral(placeholder)) } });
}

std::optional<std::string> BEContentCleanupJS::anyFrameJavascriptURL(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BEJavascriptProviderUniqueURLForFilename(content_cleanup::sourceName());
}

std::string BEContentCleanupJS::updateScriptWithOptions(BEContentCleanupJSOptions const& options, double pageLength, double gapBetweenPages)
{
    using namespace BEContentCleanupJSDetail;
    return "__folira_content_cleanup.updateConfiguration('" + be_escapedForScriptStringLiteral(options.jsonRepresentation().value_or(""))
        + "', " + number(pageLength) + ", " + number(gapBetweenPages) + ", " + std::to_string(options.readingMode()) + ")";
}
