#include "BEExternalIframeJS.h"

#include "BEContentScriptSources.h"
#include "BEStringUtilities.h"
#include "OsJSON.h"

std::shared_ptr<BEExternalIframeJS> BEExternalIframeJS::create(std::optional<std::string> placeholderDataURL,
    std::optional<OsURL> authorizationURL)
{
    auto provider = std::shared_ptr<BEExternalIframeJS>(new BEExternalIframeJS());
    provider->m_placeholderDataURL = std::move(placeholderDataURL);
    provider->m_authorizationURL = std::move(authorizationURL);
    return provider;
}

std::optional<std::string> BEExternalIframeJS::anyFrameJavascript(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    auto script = BESimpleTemplate::javascriptStringFromJavascriptSource(external_iframe::source(), std::nullopt);
    if (m_placeholderDataURL && !m_placeholderDataURL->empty())
        script += "__folira_external_iframe.contentBlockerUrl='" + be_escapedForScriptStringLiteral(*m_placeholderDataURL) + "';";
    return script;
}

std::optional<std::string> BEExternalIframeJS::anyFrameJavascriptURL(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BEJavascriptProviderUniqueURLForFilename(external_iframe::sourceName());
}

std::string BEExternalIframeJS::preApprovalToLoadScriptForURL(OsURL const& url) const
{
    auto json = OsJSONSerialize(OsValue(url.absoluteString()));
    return "__folira_external_iframe.addBlockedLink(" + (json ? *json : std::string("\"\"")) + ");";
}
