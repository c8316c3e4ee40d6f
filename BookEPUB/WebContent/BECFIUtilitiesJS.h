#pragma once

#include "BEJavascriptProvider.h"

#include <memory>
#include <string>
#include <vector>

class BECFIUtilitiesJSOptions;

// Installs the CFI engine and utilities in every frame at document start, and
// the click stash at document end; builds the calls native code evaluates.
class BECFIUtilitiesJS : public BEJavascriptProvider {
public:
    static std::shared_ptr<BECFIUtilitiesJS> create(std::shared_ptr<BECFIUtilitiesJSOptions const> options,
        std::optional<double> gapBetweenPages, bool paginatedTopToBottom);

    std::optional<std::string> anyFrameJavascript(BEJavascriptInjectionTime) const override;
    std::optional<std::string> anyFrameJavascriptURL(BEJavascriptInjectionTime) const override;

    static std::string updateScriptWithOptions(BECFIUtilitiesJSOptions const&, double gapBetweenPages, bool paginatedTopToBottom);
    static std::string upgradeAnnotationsScript(OsDictionary const& ranges);
    // Empty for no CFIs.
    static std::string getClientRectsForLocationsScript(std::vector<std::string> const& cfis);
    static std::string textNodeCharacterCountsScriptForSpineIndex(uint64_t spineIndex, int64_t documentOrdinal);
    static std::optional<std::string> cfisForHrefsScript(std::vector<std::string> const& hrefs);
    static std::string clientRectsForAnnotationCFIs(OsDictionary const& cfis);
    static std::string getSelectedRangeScript(std::vector<std::string> const& physicalPageHrefs);

private:
    BECFIUtilitiesJS() = default;
    std::shared_ptr<BECFIUtilitiesJSOptions const> m_options;
    std::optional<double> m_gapBetweenPages;
    bool m_paginatedTopToBottom { false };
};
