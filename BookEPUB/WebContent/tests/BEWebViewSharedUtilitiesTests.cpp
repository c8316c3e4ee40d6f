#include "BEWebViewFactoryStylesheetSet.h"
#include "BEWebViewUtilities.h"
#include "OsJSON.h"
#include "OsUserContentController.h"

#include <gtest/gtest.h>

TEST(BEWebViewFactoryStylesheetSet, ApplyingTwiceKeepsOneSheetPerTextInEachWorld)
{
    auto set = BEWebViewFactoryStylesheetSet::create();
    set->setMainframeOnlyStylesheets({ "html { margin: 0 }" });
    set->setAllFrameStylesheets({ "p { color: red }", "img { max-width: 100% }" });
    set->setVariableStylesheets({ "body { background: white }" });
    auto controller = OsUserContentController::create();
    set->applyToUserContentController(*controller);
    set->applyToUserContentController(*controller);

    auto const& sheets = controller->userStyleSheets();
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[0].world, OsContentWorld::world("BEWebViewFactoryStylesheetSet.mainframe"));
    EXPECT_TRUE(sheets[0].forMainFrameOnly);
    EXPECT_EQ(sheets[1].source, "p { color: red }");
    EXPECT_FALSE(sheets[1].forMainFrameOnly);
    EXPECT_EQ(sheets[3].world, OsContentWorld::world("BEWebViewFactoryStylesheetSet.variable"));
    EXPECT_EQ(set->unifedAllFrameStylesheet(), "p { color: red }\nimg { max-width: 100% }");

    // Replacing the variable group leaves the others alone.
    set->setVariableStylesheets({ "body { background: black }", "a { color: gold }" });
    auto variableOnly = [&] {
        std::vector<std::string> sources;
        for (auto const& sheet : controller->userStyleSheets())
            if (sheet.world == set->variableContentWorld())
                sources.push_back(sheet.source);
        return sources;
    };
    set->applyToUserContentController(*controller);
    EXPECT_EQ(variableOnly(), (std::vector<std::string> { "body { background: black }", "a { color: gold }" }));
    EXPECT_EQ(controller->userStyleSheets().size(), 5u);
}

TEST(BEWebViewUtilities, ImageFilesAndMimeTypes)
{
    struct Row { char const* url; bool image; bool usdz; };
    Row const rows[] = {
        { "folira://book/OEBPS/cover.png", true, false },
        { "folira://book/OEBPS/cover.webp", true, false },
        { "folira://book/OEBPS/cover.PNG", false, false },
        { "folira://book/OEBPS/model.usdz", false, true },
        { "folira://book/OEBPS/chapter.xhtml", false, false },
        { "folira://book/OEBPS/noextension", false, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(BEDoesURLPointToAnImageFile(row.url), row.image);
        EXPECT_EQ(BEDoesURLPointToUSDZFile(row.url), row.usdz);
    }
    EXPECT_EQ(BESupportedImageMimeTypes().size(), 37u);
    EXPECT_TRUE(BESupportedImageMimeTypes().contains("image/jpe_"));
    auto json = BESupportedImageMimeTypesJSON();
    ASSERT_TRUE(json);
    auto parsed = OsJSONParse(*json);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->arrayValue().size(), 37u);
}

namespace {
struct BETestMessageSink : OsScriptMessageHandler {
    int received { 0 };
    void userContentControllerDidReceiveScriptMessage(std::weak_ptr<OsWebView>, OsWebScriptMessage const&) override { ++received; }
};
struct BETestValue { int v { 0 }; };
} // namespace

TEST(BEWebViewUtilities, ProxyHoldsHandlerWeaklyAndWeakAssociationsExpire)
{
    auto controller = OsUserContentController::create();
    auto handler = std::make_shared<BETestMessageSink>();
    std::weak_ptr<BETestMessageSink> weakHandler = handler;
    ASSERT_TRUE(be_addScriptMessageHandler(*controller, handler, "probe"));
    EXPECT_TRUE(controller->hasScriptMessageHandler("probe", OsContentWorld::pageWorld()));

    BEWKUserContentControllerScriptMessageHandlerProxy proxy(handler);
    proxy.userContentControllerDidReceiveScriptMessage({}, OsWebScriptMessage { "probe", OsValue(1) });
    EXPECT_EQ(handler->received, 1);
    handler.reset();
    EXPECT_TRUE(weakHandler.expired()) << "the controller must not keep the handler alive";
    proxy.userContentControllerDidReceiveScriptMessage({}, OsWebScriptMessage { "probe", OsValue(1) });

    int owner = 0;
    auto value = std::make_shared<BETestValue>();
    BESetWeakAssociatedObject(&owner, "key", value);
    EXPECT_EQ(BEGetWeakAssociatedObject(&owner, "key"), value);
    value.reset();
    EXPECT_EQ(BEGetWeakAssociatedObject(&owner, "key"), nullptr);
    EXPECT_EQ(BEGetWeakAssociatedObject(&owner, "other"), nullptr);
}
