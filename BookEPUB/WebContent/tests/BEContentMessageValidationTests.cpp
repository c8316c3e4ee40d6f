#include "BEContentMessageValidation.h"
#include "BEJavascriptProvider.h"

#include <gtest/gtest.h>

TEST(BEContentMessageValidation, AcceptsOnlyTheBodiesTheEngineScriptsPostFromTheirWorld)
{
    auto engine = BEEngineContentWorld();
    auto rect = OsValue(OsDictionary { { "top", OsValue(1) }, { "left", OsValue(2) }, { "width", OsValue(3) }, { "height", OsValue(4) } });
    struct Case {
        char const* name;
        OsValue body;
        bool accepted;
        OsContentWorld world { BEEngineContentWorld() };
    };
    std::vector<Case> const cases {
        { "BENavigationHandlerJSLoadComplete", OsValue(true), true },
        { "BENavigationHandlerJSLoadComplete", OsValue(true), false, OsContentWorld::pageWorld() },
        { "BENavigationHandlerJSLoadComplete", OsValue("yes"), false },
        { "turnPage", OsValue(OsDictionary { { "direction", OsValue("next") } }), true },
        { "turnPage", OsValue(OsDictionary { { "direction", OsValue(OsArray {}) } }), false },
        { "performOperation", OsValue(OsDictionary { { "selector", OsValue("nextPage") } }), true },
        { "performOperation", OsValue(OsDictionary { { "selector", OsValue("deleteBook:") } }), false },
        { "mediaPlaybackStateChanged", OsValue(2), true },
        { "mediaPlaybackStateChanged", OsValue(-1), false },
        { "selectionChange", OsValue(OsDictionary { { "selectionText", OsValue("a") }, { "cfi", OsValue("epubcfi(/6/2!/4)") },
                                 { "rects", OsValue(OsArray { rect }) }, { "containsAnchor", OsValue(false) } }), true },
        { "selectionChange", OsValue(OsDictionary { { "selectionText", OsValue("a") }, { "cfi", OsValue("x") },
                                 { "rects", OsValue(OsArray { OsValue("not a rect") }) } }), false },
        { "cfiUpdate", OsValue(OsDictionary { { "event", OsValue("load") }, { "visibleCFIs", OsValue(OsDictionary {}) } }), true },
        { "expandContent", OsValue(OsDictionary { { "src", OsValue("folira://B/a.png") }, { "documentURL", OsValue("https://evil/") } }), false },
        { "readAloudHandler", OsValue(OsDictionary { { "event", OsValue("audio-ended") }, { "data", OsValue(OsDictionary { { "media_source", OsValue("a.mp3") } }) } }), true },
        { "readAloudHandler", OsValue(OsDictionary { { "event", OsValue("delete") }, { "data", OsValue(OsDictionary {}) } }), false },
        { "readAloudHandler", OsValue(OsDictionary { { "event", OsValue("click") }, { "data", OsValue(OsDictionary { { "id", OsValue(1) } }) } }), false },
        { "somethingElse", OsValue(), false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.world.isPageWorld() ? "page" : "engine"));
        auto result = BEValidatedContentMessageBody({ c.name, c.body, c.world }, { "nextPage" });
        EXPECT_EQ(bool(result), c.accepted);
        if (!result)
            EXPECT_EQ(result.error().domain(), BEContentMessageErrorDomain);
    }

    auto aside = BEValidatedContentMessageBody({ "showAside",
        OsValue(OsDictionary { { "html", OsValue("<p onclick=\"steal()\" class=\"n\">Note <a href=\" JavaScript:alert(1)\">x</a>"
                                                  "<script>alert(2)</script><iframe src=\"https://x\">y</iframe><b style=\"color:red\">ok</b></p>") },
            { "title", OsValue("1") }, { "extra", OsValue("dropped") } }),
        engine });
    ASSERT_TRUE(aside) << aside.error();
    EXPECT_EQ((*aside)["html"], OsValue("<p class=\"n\">Note <a>x</a><b style=\"color:red\">ok</b></p>"));
    EXPECT_FALSE(aside->dictionaryValue().contains("extra"));
}

TEST(BEContentMessageValidation, SanitisesMarkupWithoutLosingText)
{
    struct Case {
        char const* html;
        char const* expected;
    };
    Case const cases[] = {
        { "plain <em>text</em> &amp; more", "plain <em>text</em> &amp; more" },
        { "<img src=x onerror=alert(1)>", "<img src=\"x\">" },
        { "<IMG SRC=\"data:image/png;base64,AA\"/>", "<img src=\"data:image/png;base64,AA\"/>" },
        { "<a href='data:text/html,<script>'>x</a>", "<a>x</a>" },
        { "<svg><a xlink:href=\"javascript:1\">y</a></svg>", "<svg><a>y</a></svg>" },
        { "a<!-- <script>x</script> -->b", "ab" },
        { "<meta http-equiv=refresh content=0><base href=x>z", "z" },
        { "<table><tr><td style=\"width: 5px\">c</td></tr></table>", "<table><tr><td style=\"width: 5px\">c</td></tr></table>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(BESanitizedContentHTML(c.html), c.expected);
    }
}
