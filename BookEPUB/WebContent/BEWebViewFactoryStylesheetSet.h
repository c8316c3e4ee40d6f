#pragma once

#include "OsObject.h"
#include "OsValue.h"
#include "OsWebTypes.h"

#include <memory>
#include <string>
#include <vector>

class OsUserContentController;
class OsWebView;

// A document's CSS in three groups, each in its own script world, so that one
// group (the variable one: theme, font) can be replaced without the others.
class BEWebViewFactoryStylesheetSet : public OsObject {
public:
    static std::shared_ptr<BEWebViewFactoryStylesheetSet> create();

    std::vector<std::string> const& mainframeOnlyStylesheets() const { return m_mainframeOnlyStylesheets; }
    void setMainframeOnlyStylesheets(std::vector<std::string> value) { m_mainframeOnlyStylesheets = std::move(value); }
    std::vector<std::string> const& allFrameStylesheets() const { return m_allFrameStylesheets; }
    void setAllFrameStylesheets(std::vector<std::string> value) { m_allFrameStylesheets = std::move(value); }
    std::vector<std::string> const& variableStylesheets() const { return m_variableStylesheets; }
    void setVariableStylesheets(std::vector<std::string> value) { m_variableStylesheets = std::move(value); }
    OsDictionary const& documentAttributes() const { return m_documentAttributes; }
    void setDocumentAttributes(OsDictionary value) { m_documentAttributes = std::move(value); }

    OsContentWorld const& mainframeContentWorld() const { return m_mainframeContentWorld; }
    void setMainframeContentWorld(OsContentWorld value) { m_mainframeContentWorld = std::move(value); }
    OsContentWorld const& allFrameContentWorld() const { return m_allFrameContentWorld; }
    void setAllFrameContentWorld(OsContentWorld value) { m_allFrameContentWorld = std::move(value); }
    OsContentWorld const& variableContentWorld() const { return m_variableContentWorld; }
    void setVariableContentWorld(OsContentWorld value) { m_variableContentWorld = std::move(value); }

    void applyToWebView(OsWebView&) const;
    void applyToUserContentController(OsUserContentController&) const;
    void applyVariableStylesheetsToWebView(OsWebView&) const;
    std::string unifedAllFrameStylesheet() const;

private:
    BEWebViewFactoryStylesheetSet() = default;
    void addStylesheetSetToUserContentController(OsUserContentController&, bool includeMainframe, bool includeAllFrame,
        bool includeVariable) const;

    std::vector<std::string> m_mainframeOnlyStylesheets;
    std::vector<std::string> m_allFrameStylesheets;
    std::vector<std::string> m_variableStylesheets;
    OsDictionary m_documentAttributes;
    OsContentWorld m_mainframeContentWorld { OsContentWorld::world("BEWebViewFactoryStylesheetSet.mainframe") };
    OsContentWorld m_allFrameContentWorld { OsContentWorld::world("BEWebViewFactoryStylesheetSet.allFrame") };
    OsContentWorld m_variableContentWorld { OsContentWorld::world("BEWebViewFactoryStylesheetSet.variable") };
};
