#include "BECFIUtilitiesJS.h"
#include "BECFIUtilitiesJSOptions.h"
#include "BEContentCleanupJS.h"
#include "BEContentCleanupJSOptions.h"
#include "BEContentLayoutInfo.h"
#include "BEContentLoadJS.h"
#include "BEContentSupportJS.h"
#include "BEExternalIframeJS.h"
#include "BEFoliraObjectJS.h"
#include "BEReadAloudJS.h"
#include "BEReadingSystemJS.h"
#include "BEStringUtilities.h"
#include "BETextFieldDisablingJS.h"
#include "BETriggerJS.h"
#include "BEURLHandlerAssetInfo.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "OsJSON.h"

#include <gtest/gtest.h>

TEST(BESimpleTemplate, FillsPlaceholdersInOnePassAndKeepsUnknownOnes)
{
    auto filled = BESimpleTemplate::javascriptStringFromJavascriptSource(
        "a=[[__a__]]; b='[[__b__]]'; n=[[__n__]]; v='[[__version__]]'; x=[[__missing__]]; [[__a",
        OsDictionary { { "a", OsValue("[[__b__]]") }, { "b", OsValue("B") }, { "n", OsValue(OsArray { OsValue(1), OsValue(2) }) } });
    EXPECT_EQ(filled, "a=[[__b__]]; b='B'; n=[1,2]; v='" + BESimpleTemplate::_appVersionNumber() + "'; x=[[__missing__]]; [[__a");
    EXPECT_FALSE(BESimpleTemplate::_appVersionNumber().empty());
    EXPECT_EQ(BESimpleTemplate::javascriptStringFromJavascriptSource("[[__version__]]", OsDictionary { { "version", OsValue("9") } }), "9");
}

TEST(BEJavascriptProvider, CallBuildersEscapeWhatTheyQuote)
{
    auto options = BECFIUtilitiesJSOptions::create();
    options->setManifestId(std::string("it's\\\"\n\xE2\x80\xA8"));
    options->setChapterIndex(3);
    options->setSpineIndex(2);
    auto update = BECFIUtilitiesJS::updateScriptWithOptions(*options, 20, true);
    EXPECT_EQ(update.find('\n'), std::string::npos);
    EXPECT_EQ(update.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_NE(update.find("it\\'s"), std::string::npos);
    EXPECT_EQ(update.substr(update.size() - 9), "', 20, 1)");

    EXPECT_EQ(BECFIUtilitiesJS::textNodeCharacterCountsScriptForSpineIndex(2, 0),
        "__folira_cfi_utilities.textNodeCharacterCounts(document.documentElement, '/6/2!')");
    EXPECT_FALSE(BECFIUtilitiesJS::cfisForHrefsScript({}));
    EXPECT_EQ(BECFIUtilitiesJS::cfisForHrefsScript({ "a.xhtml#x" }), "__folira_cfi_utilities.cfisForHrefs([\"a.xhtml#x\"]);");
    EXPECT_EQ(BECFIUtilitiesJS::cfisForHrefsScript({ "a\"b", "c" }), "__folira_cfi_utilities.cfisForHrefs([\"a\\\"b\",\"c\"]);");
    EXPECT_EQ(BECFIUtilitiesJS::getClientRectsForLocationsScript({}), "");
    EXPECT_EQ(BECFIUtilitiesJS::getClientRectsForLocationsScript({ "epubcfi(/6/2!/4)" }),
        "__folira_cfi_utilities.getClientRects([\"epubcfi(/6/2!/4)\"]);");
    EXPECT_EQ(BECFIUtilitiesJS::getSelectedRangeScript({}), "__folira_cfi_utilities.getSelectedRange();");
    EXPECT_EQ(BECFIUtilitiesJS::getSelectedRangeScript({ "p.xhtml#p1" }),
        "__folira_cfi_utilities.getSelectedRangeWithPhysicalPage([\"p.xhtml#p1\"]);");
    EXPECT_EQ(BEContentSupportJS::javascriptForDocumentTheme("night'); alert('x", "1"),
        "__folira_content_support.setDocumentTheme('night\\'); alert(\\'x','1');");
    EXPECT_EQ(BEContentSupportJS::_javascriptForAttributes({}), "");

    // Options JSON: identifiers only when present, the cleanup family sanitised.
    auto bare = BECFIUtilitiesJSOptions::create();
    bare->setManifestId(std::string());
    EXPECT_EQ(bare->jsonRepresentation(), "{\"chapterIndex\":0,\"spineIndex\":0}");
    auto cleanup = BEContentCleanupJSOptions::create();
    cleanup->setFontFamily(std::string("My Font.Bold"));
    cleanup->setJustification(BEContentCleanupJSOptions::NoJustification);
    cleanup->setFontWeight(BEContentCleanupJSOptions::FontWeightHeavy);
    cleanup->setMode(BEContentCleanupJSOptions::Reflowable);
    auto json = OsJSONParse(*cleanup->jsonRepresentation()).value();
    EXPECT_EQ(json["fontFamily"], OsValue("Folira_My_Font_Bold"));
    EXPECT_EQ(json["customFontFamily"], OsValue(true));
    EXPECT_EQ(json["justification"], OsValue(false));
    EXPECT_EQ(json["boldWeight"], OsValue(true));
    EXPECT_FALSE(json.dictionaryValue().contains("language"));
    EXPECT_NE(cleanup->description().find("mode:reflowable justification:no-justify boldWeight:heavy fontFamily:My Font.Bold"),
        std::string::npos);
}

TEST(BEJavascriptProvider, ProvidersAnswerPerFrameAndTimeAndInstallInFourPasses)
{
    auto pagination = BEWebViewFactoryPaginationOptions::create();
    pagination->setMode(BEWebViewFactoryPaginationOptions::LeftToRight);
    pagination->setPageLength(600);
    auto cfiOptions = BECFIUtilitiesJSOptions::create();
    auto cleanupOptions = BEContentCleanupJSOptions::create();
    std::vector<std::shared_ptr<BEJavascriptProvider>> providers { BEFoliraObjectJS::create(), BEContentLayoutInfo::create(pagination),
        BEReadingSystemJS::create(2), BETextFieldDisablingJS::create(), BECFIUtilitiesJS::create(cfiOptions, 10.0, false),
        BEContentSupportJS::create(1, true), BEContentCleanupJS::create(cleanupOptions, 600.0, 10.0),
        BEExternalIframeJS::create(std::string("data:text/html;base64,PGI+"), std::nullopt), BEReadAloudJS::create(),
        BETriggerJS::create() };

    auto start = BEJavascriptInjectionTime::AtDocumentStart;
    auto end = BEJavascriptInjectionTime::AtDocumentEnd;
    EXPECT_EQ(BEContentSupportJS::create(4, true)->anyFrameJavascript(end), std::nullopt);
    EXPECT_EQ(BEContentSupportJS::create(1, true)->anyFrameJavascript(end), "__folira_content_support._updateImageVisibility();");
    EXPECT_NE(BEContentSupportJS::create(1, true, OsDictionary { { "lang", OsValue("fr") } })->anyFrameJavascript(end)->find(
                  "setDocumentAttributes('{\\\"lang\\\":\\\"fr\\\"}');"),
        std::string::npos);
    EXPECT_NE(providers[2]->anyFrameJavascript(start)->find("'paginated'"), std::string::npos);
    EXPECT_EQ(BEReadingSystemJS::_layoutStyleForPaginationMode(1), "fixed");
    EXPECT_EQ(BEReadingSystemJS::_layoutStyleForPaginationMode(0), "scrolling");
    EXPECT_EQ(providers[4]->anyFrameJavascript(end), "document.addEventListener('click', __folira_cfi_utilities.stashCFIForClickedElement, true);");
    EXPECT_NE(providers[7]->anyFrameJavascript(start)->find("contentBlockerUrl='data:text/html;base64,PGI+';"), std::string::npos);
    EXPECT_EQ(providers[1]->mainFrameJavascriptURL(start), "folira-script:content_layout_info.js");
    EXPECT_FALSE(providers[9]->mainFrameOnlyJavascript(start));
    EXPECT_TRUE(providers[9]->mainFrameOnlyJavascript(end));
    for (auto const& provider : providers) {
        for (auto time : { start, end }) {
            for (auto const& text : { provider->anyFrameJavascript(time), provider->mainFrameOnlyJavascript(time) }) {
                if (text)
                    EXPECT_EQ(text->find("[[__"), std::string::npos) << *text;
            }
        }
    }

    auto controller = OsUserContentController::create();
    BEInstallJavascriptProviders(*controller, providers);
    std::vector<std::string> order;
    for (auto const& script : controller->userScripts()) {
        auto at = script.source.rfind("sourceURL=folira-script:");
        std::string name = at == std::string::npos ? "(end)" : script.source.substr(at + 24, script.source.find('\n', at) - at - 24);
        order.push_back(name + (script.forMainFrameOnly ? "/main" : "") + (script.world.isPageWorld() ? "/page" : ""));
        EXPECT_EQ(script.allowList, BEURLIncludePatternsForFolira());
    }
    EXPECT_EQ(order, (std::vector<std::string> { "folira_object.js/page", "folira_object.js", "reading_system.js/page", "textfield_disabling.js",
        "cfi_utilities.js", "content_support.js", "content_cleanup.js", "external_iframe.js", "content_layout_info.js/main",
        "read_aloud.js/main", "cfi_utilities.js", "(end)", "epub_trigger.js/main" }));
}
