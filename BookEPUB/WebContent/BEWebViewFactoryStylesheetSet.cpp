#include "BEWebViewFactoryStylesheetSet.h"

#include "OsUserContentController.h"
#include "OsWebView.h"

std::shared_ptr<BEWebViewFactoryStylesheetSet> BEWebViewFactoryStylesheetSet::create()
{
    return std::shared_ptr<BEWebViewFactoryStylesheetSet>(new BEWebViewFactoryStylesheetSet);
}

void BEWebViewFactoryStylesheetSet::addStylesheetSetToUserContentController(OsUserContentController& controller,
    bool includeMainframe, bool includeAllFrame, bool includeVariable) const
{
    auto install = [&](std::vector<std::string> const& sheets, OsContentWorld const& world, bool mainFrameOnly) {
        std::vector<OsUserStyleSheet> replacement;
        replacement.reserve(sheets.size());
        for (auto const& css : sheets) {
            OsUserStyleSheet sheet;
            sheet.source = css;
            sheet.forMainFrameOnly = mainFrameOnly;
            sheet.level = OsUserStyleLevel::User;
            sheet.world = world;
            replacement.push_back(std::move(sheet));
        }
        controller.replaceUserStyleSheets(world, std::move(replacement));
    };
    if (includeMainframe)
        install(m_mainframeOnlyStylesheets, m_mainframeContentWorld, true);
    if (includeAllFrame)
        install(m_allFrameStylesheets, m_allFrameContentWorld, false);
    if (includeVariable)
        install(m_variableStylesheets, m_variableContentWorld, false);
}

void BEWebViewFactoryStylesheetSet::applyToWebView(OsWebView& webView) const
{
    if (auto controller = webView.userContentController())
        applyToUserContentController(*controller);
}

void BEWebViewFactoryStylesheetSet::applyToUserContentController(OsUserContentController& controller) const
{
    addStylesheetSetToUserContentController(controller, true, true, true);
}

void BEWebViewFactoryStylesheetSet::applyVariableStylesheetsToWebView(OsWebView& webView) const
{
    if (auto controller = webView.userContentController())
        addStylesheetSetToUserContentController(*controller, false, false, true);
}

std::string BEWebViewFactoryStylesheetSet::unifedAllFrameStylesheet() const
{
    std::string joined;
    for (size_t i = 0; i < m_allFrameStylesheets.size(); ++i) {
        if (i)
            joined += "\n";
        joined += m_allFrameStylesheets[i];
    }
    return joined;
}
