#include "BEContentLayoutInfo.h"

#include "BEContentScriptSources.h"
#include "BEStringUtilities.h"
#include "BEWebViewFactoryPaginationOptions.h"

std::shared_ptr<BEContentLayoutInfo> BEContentLayoutInfo::create(std::shared_ptr<BEWebViewFactoryPaginationOptions const> options)
{
    return std::shared_ptr<BEContentLayoutInfo>(new BEContentLayoutInfo(std::move(options)));
}

std::optional<std::string> BEContentLayoutInfo::mainFrameOnlyJavascript(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    std::string json = m_options ? m_options->jsonRepresentation().value_or(std::string()) : std::string();
    return BESimpleTemplate::javascriptStringFromJavascriptSource(content_layout_info::source(),
        OsDictionary { { "bookInfo", OsValue(be_escapedForScriptStringLiteral(json)) } });
}

std::optional<std::string> BEContentLayoutInfo::mainFrameJavascriptURL(BEJavascriptInjectionTime time) const
{
    if (time != BEJavascriptInjectionTime::AtDocumentStart)
        return std::nullopt;
    return BEJavascriptProviderUniqueURLForFilename(content_layout_info::sourceName());
}

std::string BEContentLayoutInfo::updateScriptWithOptions(BEWebViewFactoryPaginationOptions const& options)
{
    return "__folira_content_layout_info.updateDocumentInfo('"
        + be_escapedForScriptStringLiteral(options.jsonRepresentation().value_or(std::string())) + "')";
}

std::vector<std::pair<BEContentLayoutInfoKey, std::string>> BEContentLayoutInfo::scriptsForContentOptions(uint64_t options)
{
    std::vector<std::pair<BEContentLayoutInfoKey, std::string>> scripts;
    if (options & BEContentLayoutInfoAnchorFrames)
        scripts.emplace_back(BEContentLayoutInfoAnchorFramesKey, anchorFramesScript());
    if (options & BEContentLayoutInfoMediaFrames)
        scripts.emplace_back(BEContentLayoutInfoMediaFramesKey, mediaFramesScript());
    if (options & BEContentLayoutInfoExpandedableContentFrames)
        scripts.emplace_back(BEContentLayoutInfoExpandableContentFramesKey, expandableContentFramesScript());
    if (options & BEContentLayoutInfoTextContent)
        scripts.emplace_back(BEContentLayoutInfoTextContentKey, textContentScript());
    if (options & BEContentLayoutInfoTextDirection)
        scripts.emplace_back(BEContentLayoutInfoTextDirectionKey, textDirectionScript());
    if (options & BEContentLayoutInfoWritingMode)
        scripts.emplace_back(BEContentLayoutInfoWritingModeKey, writingModeScript());
    if (options & BEContentLayoutInfoContentSize)
        scripts.emplace_back(BEContentLayoutInfoContentSizeKey, contentSizeScript());
    return scripts;
}
