#include "BEContentSupportJS.h"

#include "BEContentScriptSources.h"
#include "BEFeatures.h"
#include "BEStringUtilities.h"
#include "BEWebViewUtilities.h"
#include "OsJSON.h"

std::shared_ptr<BEContentSupportJS> BEContentSupportJS::create(std::optional<uint64_t> mode, bool forDisplay, OsDictionary attributes)
{
    auto provider = std::shared_ptr<BEContentSupportJS>(new BEContentSupportJS());
    provider->m_mode = mode;
    provider->m_forDisplay = forDisplay;
    provider->m_attributes = std::move(attributes);
    provider->m_singleTapEnabled = BEFeatures::readingExperienceImprovementsEnabled();
    return provider;
}

std::string BEContentSupportJS::configurationJSON(bool forDisplay, int64_t level, bool singleTapEnabled)
{
    auto json = OsJSONSerialize(OsValue(OsDictionary { { "forDisplay", OsValue(forDisplay) }, { "level", OsValue(level) },
        { "singleTapEnabled", OsValue(singleTapEnabled) } }));
    return json ? *json : std::string("{}");
}

std::optional<std::string> BEContentSupportJS::anyFrameJavascript(BEJavascriptInjectionTime time) const
{
    auto attributesCall = _javascriptForAttributes(m_attributes);
    if (time == BEJavascriptInjectionTime::AtDocumentEnd) {
        if (mode() == BEContentSupportModeFixedLayout)
            return std::nullopt;
        return "__folira_content_support._updateImageVisibility();" + attributesCall;
    }
    auto script = BESimpleTemplate::javascriptStringFromJavascriptSource(content_support::source(),
        OsDictionary { { "mode", OsValue(std::to_string(m_mode.value_or(0))) },
            { "configuration", OsValue(configurationJSON(m_forDisplay, _interfaceLevel(), m_singleTapEnabled)) },
            { "image_mime_types", OsValue(BESupportedImageMimeTypesJSON().value_or(std::string())) } });
    return script + attributesCall;
}

std::optional<std::string> BEContentSupportJS::anyFrameJavascriptURL(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BEJavascriptProviderUniqueURLForFilename(content_support::sourceName());
}

std::string BEContentSupportJS::javascriptForDocumentTheme(std::string const& theme, std::string const& level)
{
    return "__folira_content_support.setDocumentTheme('" + be_escapedForScriptStringLiteral(theme) + "','"
        + be_escapedForScriptStringLiteral(level) + "');";
}

std::string BEContentSupportJS::javascriptForUpdatedDisplaySetting(bool forDisplay)
{
    return "__folira_content_support.updateConfiguration('"
        + be_escapedForScriptStringLiteral(configurationJSON(forDisplay, 0, BEFeatures::readingExperienceImprovementsEnabled())) + "')";
}

std::string BEContentSupportJS::_javascriptForAttributes(OsDictionary const& attributes)
{
    if (attributes.empty())
        return {};
    auto json = OsJSONSerialize(OsValue(attributes));
    if (!json)
        return {};
    return "__folira_content_support.setDocumentAttributes('" + be_escapedForScriptStringLiteral(*json) + "');";
}
