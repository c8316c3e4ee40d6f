#include "BEEvaluateJavaScriptContext.h"
#include "BEJavascriptUtilities.h"
#include "OsJSON.h"

#include <gtest/gtest.h>

namespace {
OsValue BETestRectValue(double left, double top, double width, double height)
{
    return OsValue(OsDictionary { { "left", OsValue(left) }, { "top", OsValue(top) }, { "width", OsValue(width) },
        { "height", OsValue(height) }, { "x", OsValue(left) } });
}
}

TEST(BEJavascriptUtilities, ReducesTextRectanglesToOnePerLine)
{
    struct Case {
        char const* name;
        OsArray input;
        bool vertical;
        std::vector<OsRect> expected;
    };
    std::vector<Case> const cases {
        { "paragraph around two lines", { BETestRectValue(0, 0, 300, 40), BETestRectValue(0, 0, 200, 20), BETestRectValue(0, 20, 150, 20) },
            false, { OsRect(0, 0, 200, 20), OsRect(0, 20, 150, 20) } },
        { "words 10 apart", { BETestRectValue(0, 0, 50, 20), BETestRectValue(60, 0, 40, 20) }, false, { OsRect(0, 0, 100, 20) } },
        { "words 20 apart", { BETestRectValue(0, 0, 50, 20), BETestRectValue(70, 0, 40, 20) }, false,
            { OsRect(0, 0, 50, 20), OsRect(70, 0, 40, 20) } },
        { "one point lower", { BETestRectValue(0, 0, 50, 20), BETestRectValue(55, 1, 40, 20) }, false,
            { OsRect(0, 0, 50, 20), OsRect(55, 1, 40, 20) } },
        { "vertical column 12 apart", { BETestRectValue(0, 0, 20, 50), BETestRectValue(0, 62, 20, 30) }, true, { OsRect(0, 0, 20, 92) } },
        { "slivers kept, null dropped", { BETestRectValue(0, 0, 1, 20), OsValue(OsDictionary { { "left", OsValue("x") } }) }, false,
            { OsRect(0, 0, 1, 20) } },
        { "empty", {}, false, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BEJavascriptUtilities::rectsFromArray(OsValue(c.input), c.vertical), c.expected);
    }

    EXPECT_EQ(BEJavascriptUtilities::sizeFromJSON(OsValue("[320, 480]")), (OsSize { 320, 480 }));
    EXPECT_EQ(BEJavascriptUtilities::sizeFromJSON(OsValue(OsArray { OsValue(1), OsValue("2.5") })), (OsSize { 1, 2.5 }));
    EXPECT_EQ(BEJavascriptUtilities::sizeFromJSON(OsValue(true)), OsSizeZero);
    EXPECT_EQ(BEJavascriptUtilities::floatFromJSON(OsValue("12.5")), 12.5);
    EXPECT_EQ(BEJavascriptUtilities::floatFromJSON(OsValue(OsArray {})), 0);
    auto keyed = BEJavascriptUtilities::keyedRectsFromKeyedDOMRects(OsValue(OsDictionary {
        { "a", OsValue(OsArray { BETestRectValue(1, 2, 3, 4), OsValue(OsDictionary {}) }) }, { "b", OsValue(OsArray {}) } }));
    EXPECT_EQ(keyed["a"], (std::vector<OsRect> { OsRect(1, 2, 3, 4) }));
    EXPECT_TRUE(keyed.count("b"));
    EXPECT_TRUE(BEJavascriptUtilities::keyedRectFromKeyedDOMRect(OsValue(OsDictionary { { "x", OsValue(1) } })).empty());
}

TEST(BEEvaluateJavaScriptContext, BatchesKeyedScriptsAndTransformsTheirResults)
{
    auto batch = BEEvaluateJavaScriptContext::create();
    batch->addScriptToEvaluate("", "ignored");
    batch->addScriptToEvaluate("1", "size");
    batch->addScriptToEvaluate("'[320,480]'", "size",
        [](OsValue const& value, std::optional<OsError> const&) { return BEEvaluateJavaScriptResultValue(BEJavascriptUtilities::sizeFromJSON(value)); });
    batch->addScriptToEvaluate("document.title", "title");
    EXPECT_EQ(batch->_jsonRepresentation(),
        "size: () => { return '[320,480]' },size: () => { return '[320,480]' },title: () => { return document.title }");
    EXPECT_EQ(batch->scripts().count("ignored"), 0u);

    auto results = batch->_transformResults(OsDictionary { { "size", OsValue("[320,480]") }, { "title", OsValue("T") } }, std::nullopt);
    EXPECT_EQ(results->allKeys(), (std::vector<std::string> { "size", "title" }));
    ASSERT_TRUE(results->valueResultForKey("size"));
    EXPECT_EQ(std::get<OsSize>(*results->valueResultForKey("size")), (OsSize { 320, 480 }));
    EXPECT_EQ(results->stringResultForKey("title"), "T");
    EXPECT_FALSE(results->stringResultForKey("size"));
    EXPECT_FALSE(results->valueResultForKey("title"));
    EXPECT_FALSE(results->dictionaryResultForKey("title"));
}
