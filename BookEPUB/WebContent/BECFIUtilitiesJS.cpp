#include "BECFIUtilitiesJS.h"

#include "BECFIUtilitiesJSOptions.h"
#include "BEContentScriptSources.h"
#include "BEStringUtilities.h"
#include "BookEPUBLog.h"
#include "OsJSON.h"

namespace BECFIUtilitiesJSDetail {
std::string number(double value)
{
    auto json = OsJSONSerialize(OsValue(value));
    if (!json)
        return "0";
    // Whole numbers read as integers in the scripts' texts.
    if (json->size() > 2 && json->substr(json->size() - 2) == ".0")
        json->resize(json->size() - 2);
    return *json;
}

std::string json(OsValue const& value)
{
    auto text = OsJSONSerialize(value);
    return text ? *text : std::string();
}
}

std::shared_ptr<BECFIUtilitiesJS> BECFIUtilitiesJS::create(std::shared_ptr<BECFIUtilitiesJSOptions const> options,
    std::optional<double> gapBetweenPages, bool paginatedTopToBottom)
{
    auto provider = std::shared_ptr<BECFIUtilitiesJS>(new BECFIUtilitiesJS());
    provider->m_options = std::move(options);
    provider->m_gapBetweenPages = gapBetweenPages;
    provider->m_paginatedTopToBottom = paginatedTopToBottom;
    return provider;
}

std::optional<std::string> BECFIUtilitiesJS::anyFrameJavascript(BEJavascriptInjectionTime time) const
{
    if (time == BEJavascriptInjectionTime::AtDocumentEnd)
        return std::string("document.addEventListener('click', __folira_cfi_utilities.stashCFIForClickedElement, true);");
    std::string info = m_options ? m_options->jsonRepresentation().value_or(std::string()) : std::string();
    return BESimpleTemplate::javascriptStringFromJavascriptSource(cfi_utilities::source(),
        OsDictionary { { "bookInfo", OsValue(be_escapedForScriptStringLiteral(info)) },
            { "gapBetweenPages", OsValue(m_gapBetweenPages ? BECFIUtilitiesJSDetail::number(*m_gapBetweenPages) : std::string("0")) },
            { "paginatedVertically", OsValue(m_paginatedTopToBottom ? "1" : "0") } });
}

std::optional<std::string> BECFIUtilitiesJS::anyFrameJavascriptURL(BEJavascriptInjectionTime) const
{
    return BEJavascriptProviderUniqueURLForFilename(cfi_utilities::sourceName());
}

std::string BECFIUtilitiesJS::updateScriptWithOptions(BECFIUtilitiesJSOptions const& options, double gapBetweenPages,
    bool paginatedTopToBottom)
{
    return "__folira_cfi_utilities.updateDocumentInfo('" + be_escapedForScriptStringLiteral(options.jsonRepresentation().value_or("")) + "', "
        + BECFIUtilitiesJSDetail::number(gapBetweenPages) + ", " + (paginatedTopToBottom ? "1" : "0") + ")";
}

std::string BECFIUtilitiesJS::upgradeAnnotationsScript(OsDictionary const& ranges)
{
    return "__folira_cfi_utilities.cfiLocationsForRanges('" + be_escapedForScriptStringLiteral(BECFIUtilitiesJSDetail::json(OsValue(ranges)))
        + "')";
}

std::string BECFIUtilitiesJS::getClientRectsForLocationsScript(std::vector<std::string> const& cfis)
{
    if (cfis.empty())
        return {};
    OsArray array;
    for (auto const& cfi : cfis)
        array.push_back(OsValue(cfi));
    auto json = OsJSONSerialize(OsValue(std::move(array)));
    if (!json) {
        BookEPUBLog().error("Error serialization locations: {}, error:{}", cfis.size(), OsPublic(json.error().description()));
        return {};
    }
    return "__folira_cfi_utilities.getClientRects(" + *json + ");";
}

std::string BECFIUtilitiesJS::textNodeCharacterCountsScriptForSpineIndex(uint64_t spineIndex, int64_t documentOrdinal)
{
    std::string prefix = "/" + std::to_string(2 * spineIndex + 2) + "/" + std::to_string(2 * documentOrdinal + 2) + "!";
    return "__folira_cfi_utilities.textNodeCharacterCounts(document.documentElement, '" + be_escapedForScriptStringLiteral(prefix) + "')";
}

std::optional<std::string> BECFIUtilitiesJS::cfisForHrefsScript(std::vector<std::string> const& hrefs)
{
    if (hrefs.empty())
        return std::nullopt;
    std::string list;
    for (auto const& href : hrefs)
        list += (list.empty() ? "" : ",") + be_scriptStringLiteral(href);
    return "__folira_cfi_utilities.cfisForHrefs([" + list + "]);";
}

std::string BECFIUtilitiesJS::clientRectsForAnnotationCFIs(OsDictionary const& cfis)
{
    return "__folira_cfi_utilities.getClientRectsForAnnotationCFIS('"
        + be_escapedForScriptStringLiteral(BECFIUtilitiesJSDetail::json(OsValue(cfis))) + "')";
}

std::string BECFIUtilitiesJS::getSelectedRangeScript(std::vector<std::string> const& physicalPageHrefs)
{
    if (!physicalPageHrefs.empty()) {
        OsArray array;
        for (auto const& href : physicalPageHrefs)
            array.push_back(OsValue(href));
        auto json = OsJSONSerialize(OsValue(std::move(array)));
        if (json)
            return "__folira_cfi_utilities.getSelectedRangeWithPhysicalPage(" + *json + ");";
        BookEPUBLog().error("Unable to serialize physical page hrefs {}", physicalPageHrefs.size());
    }
    return "__folira_cfi_utilities.getSelectedRange();";
}
