#include "BECFIUtilitiesJS.h"
#include "BECFIUtilitiesJSOptions.h"
#include "BEContentCleanupJS.h"
#include "BEContentCleanupJSOptions.h"
#include "BEContentLayoutInfo.h"
#include "BEContentLoadJS.h"
#include "BEContentMessageValidation.h"
#include "BEEvaluateJavaScriptContext.h"
#include "BEJavascriptUtilities.h"
#include "BEContentSupportJS.h"
#include "BEExternalIframeJS.h"
#include "BEFoliraObjectJS.h"
#include "BEReadAloudJS.h"
#include "BEReadingSystemJS.h"
#include "BETextFieldDisablingJS.h"
#include "BETriggerJS.h"
#include "BEURLSchemeHandler.h"
#include "BEWebContentTestBook.h"
#include "BEWebContentTestView.h"
#include "BEWebViewFactoryPaginationOptions.h"

namespace {

std::vector<std::string> const beTestEngineMessageNames { "BENavigationHandlerJSLoadComplete", "expandContent", "showAside",
    "toggleBookmark", "showHighlightMenu", "turnPage", "checkOperation", "performOperation", "selectionChange", "selectionCleared",
    "cfiUpdate", "mediaPlaybackStateChanged", "readAloudHandler" };

std::string BETestPage(std::string const& body, std::string const& head = {})
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:epub=\"http://www.idpf.org/2007/ops\" xmlns:ev=\"http://www.w3.org/2001/xml-events\"><head><title>T</title>"
        + head + "</head><body>" + body + "</body></html>";
}

// A reading web view with the engine's scripts, a recording handler for every
// engine message in the engine's world, showing pages of a test book.
struct BETestReadingView {
    BEWebContentTestBook book;
    BETestWebView web;
    std::map<std::string, std::shared_ptr<BETestMessages>> messages;

    bool make(OsRect frame = OsRect(0, 0, 600, 800), uint64_t contentMode = BEContentSupportModePaginated)
    {
        BETestAddFixtureChapters(book);
        auto pagination = BEWebViewFactoryPaginationOptions::create();
        pagination->setMode(BEWebViewFactoryPaginationOptions::LeftToRight);
        pagination->setPageLength(frame.size.width);
        auto cfiOptions = BECFIUtilitiesJSOptions::create();
        cfiOptions->setSpineIndex(2);
        cfiOptions->setChapterIndex(3);
        cfiOptions->setManifestId(std::string("c3"));
        auto cleanupOptions = BEContentCleanupJSOptions::create();
        cleanupOptions->setMode(BEContentCleanupJSOptions::Reflowable);
        cleanupOptions->setLanguage(std::string("fr"));
        BEInstallJavascriptProviders(*web.controller,
            { BEFoliraObjectJS::create(), BEContentLayoutInfo::create(pagination), BEReadingSystemJS::create(2),
                BETextFieldDisablingJS::create(), BECFIUtilitiesJS::create(cfiOptions, 0.0, false),
                BEContentSupportJS::create(contentMode, true), BEContentCleanupJS::create(cleanupOptions, frame.size.width, 0.0),
                BEExternalIframeJS::create(std::string("data:text/html;base64,PHA+aGVsZDwvcD4="), std::nullopt), BEReadAloudJS::create(),
                BETriggerJS::create(), BEContentLoadJS::create() });
        for (auto const& name : beTestEngineMessageNames) {
            messages[name] = std::make_shared<BETestMessages>();
            EXPECT_TRUE(web.controller->addScriptMessageHandler(messages[name], BEEngineContentWorld(), name));
        }
        return web.make(BEURLSchemeHandler::schemeHandlerForCacheItem(book.item()), frame);
    }

    bool show(std::string const& href)
    {
        size_t before = messages["BENavigationHandlerJSLoadComplete"]->received.size();
        return web.load(book.url(href))
            && OsTestRunMainLoopUntil([&] { return messages["BENavigationHandlerJSLoadComplete"]->received.size() > before; });
    }

    OsWebEvaluationResult engine(std::string const& body) { return web.call(body, BEEngineContentWorld()); }
    OsWebEvaluationResult page(std::string const& body) { return web.call(body, OsContentWorld::pageWorld()); }
};

} // namespace

TEST(BEPageScripts, CFIsRoundTripBetweenRangesInThePageAndTheirTexts)
{
    BE_TEST_REQUIRE_DISPLAY();
    BETestReadingView t;
    t.book.add("cfi.xhtml", BETestPage("<p>Para one</p><p>Hello world, this is text.</p><p id=\"a^b\">Escaped id</p>"
                                       "<div id=\"moved\"><span>inner text</span></div><p>x<!--c-->yz</p>"
                                       "<p id=\"last\">last <em>em</em> tail</p><p><b>one</b><i>two</i></p>"),
        "application/xhtml+xml");
    ASSERT_TRUE(t.make());
    ASSERT_TRUE(t.web.load(t.book.url("cfi.xhtml")));

    // Each case: a range described by nodes and offsets, the CFI it must give
    // (or empty to check the round trip only).
    auto table = t.engine(R"(
        const body = document.body;
        const p = (i) => body.children[i];
        const at = (node, offset) => ({ node, offset });
        const cases = [
            { name: 'collapsed in text', start: at(p(1).firstChild, 5), expected: 'epubcfi(/6/8[c3]!/4/4/1:5)' },
            { name: 'within one text', start: at(p(1).firstChild, 2), end: at(p(1).firstChild, 9), expected: 'epubcfi(/6/8[c3]!/4/4/1,:2,:9)' },
            { name: 'escaped id', start: at(p(2).firstChild, 0), end: at(p(2).firstChild, 7), expected: 'epubcfi(/6/8[c3]!/4/6[a^^b]/1,:0,:7)' },
            { name: 'across paragraphs', start: at(p(0).firstChild, 2), end: at(p(1).firstChild, 3), expected: 'epubcfi(/6/8[c3]!/4,/2/1:2,/4/1:3)' },
            { name: 'after a comment', start: at(p(4).lastChild, 1), expected: 'epubcfi(/6/8[c3]!/4/10/1:2)' },
            { name: 'after the last element', start: at(p(5), p(5).childNodes.length) },
            { name: 'between elements', start: at(p(6), 0), end: at(p(6), 1) },
            { name: 'element contents', start: at(p(3).firstChild.firstChild, 0), end: at(p(3).firstChild.firstChild, 5) },
            { name: 'whole body', start: at(body, 0), end: at(body, body.childNodes.length) },
        ];
        const out = [];
        for (const c of cases) {
            const range = document.createRange();
            range.setStart(c.start.node, c.start.offset);
            if (c.end) range.setEnd(c.end.node, c.end.offset); else range.collapse(true);
            const text = __folira_cfi.computeCFI(2, 3, 'c3', range);
            const parsed = text ? __folira_cfi.parseCFI(text) : null;
            out.push({ name: c.name, expected: c.expected || '', cfi: text || '',
                       again: parsed ? __folira_cfi.computeCFI(2, 3, 'c3', parsed) || '' : '',
                       sameText: !!parsed && parsed.toString() === range.toString(),
                       sameStart: !!parsed && parsed.compareBoundaryPoints(Range.START_TO_START, range) === 0,
                       sameEnd: !!parsed && parsed.compareBoundaryPoints(Range.END_TO_END, range) === 0 });
        }
        return out;)");
    ASSERT_TRUE(table) << table.error();
    for (auto const& row : table->arrayValue()) {
        SCOPED_TRACE(row["name"].stringValue() + " " + row["cfi"].stringValue());
        EXPECT_FALSE(row["cfi"].stringValue().empty());
        if (!row["expected"].stringValue().empty())
            EXPECT_EQ(row["cfi"], row["expected"]);
        EXPECT_EQ(row["again"], row["cfi"]);
        EXPECT_EQ(row["sameText"], OsValue(true));
        EXPECT_EQ(row["sameStart"], OsValue(true));
        EXPECT_EQ(row["sameEnd"], OsValue(true));
    }

    auto special = t.engine(R"(
        const ended = __folira_cfi.parseCFI('epubcfi(/6/8!/4/14/5)');
        const endsAtEnd = !!ended && ended.startContainer === document.body.children[6] && ended.startOffset === 2;
        const span = document.querySelector('#moved span');
        const before = __folira_cfi.computeCFI(2, 3, 'c3', (() => { const r = document.createRange(); r.setStart(span.firstChild, 3); return r; })());
        document.body.appendChild(document.getElementById('moved'));       // the id's element moved elsewhere
        const moved = __folira_cfi.parseCFI(before.replace('/4/8[moved]', '/4/2[moved]'));
        const invalid = ['epubcfi(/6/4!/4/2~3)', 'epubcfi(/6/4!/4/2@3:4)', 'epubcfi(/4/2/1:3)', 'epubcfi(/6/4!/4,/2,/4,/6)',
                         'epubcfi(/6/4!/4/2?)', 'cfi(/6/4!/4)', 'epubcfi(/6/4!/4/2/1:99)', 'epubcfi(/6/4!/4/40)']
            .map(text => __folira_cfi.parseCFI(text) === null);
        const escaped = __folira_cfi.parseCFI('epubcfi(/6/8!/4/2[a^^b]/1:0)');
        return { movedNode: moved && moved.startContainer.parentNode.parentNode.id, movedOffset: moved && moved.startOffset,
                 invalid, escapedId: escaped && escaped.startContainer.parentNode.id,
                 endsAtEnd };)");
    ASSERT_TRUE(special) << special.error();
    EXPECT_EQ((*special)["movedNode"], OsValue("moved"));
    EXPECT_EQ((*special)["movedOffset"], OsValue(3));
    for (auto const& refused : (*special)["invalid"].arrayValue())
        EXPECT_EQ(refused, OsValue(true));
    EXPECT_EQ((*special)["escapedId"], OsValue("a^b"));
    EXPECT_EQ((*special)["endsAtEnd"], OsValue(true));
}

TEST(BEPageScripts, PageEventScriptsSignalLoadDisableFieldsRunTriggersHoldFramesAndReadAloud)
{
    BE_TEST_REQUIRE_DISPLAY();
    BETestReadingView t;
    t.book.add("events.xhtml",
        BETestPage("<p id=\"target\" style=\"visibility: hidden\">shown by a trigger</p>"
                   "<epub:trigger ev:event=\"click\" ev:observer=\"late-button\" action=\"show\" ref=\"target\"/>"
                   "<input id=\"field\" type=\"text\"/><iframe id=\"frame\" src=\"https://example.com/widget\"></iframe>"
                   "<iframe id=\"other\" src=\"https://example.org/\"></iframe>"
                   "<audio src=\"music.mp3\" epub:type=\"folira:soundtrack\"></audio><p id=\"spoken\">Spoken text</p>"
                   "<button id=\"play\" xmlns:fx=\"http://www.kestrane.com/folira/html-extensions\" fx:readaloud=\"startstop\""
                   " fx:readaloud-turn-style=\"automatic\">Play</button><button id=\"plain\" readaloud=\"startstop\">Plain</button>"),
        "application/xhtml+xml");
    ASSERT_TRUE(t.make());
    ASSERT_TRUE(t.show("events.xhtml"));
    EXPECT_EQ(t.messages["BENavigationHandlerJSLoadComplete"]->received.size(), 1u);
    EXPECT_EQ(t.messages["BENavigationHandlerJSLoadComplete"]->received[0].body, OsValue(true));
    ASSERT_EQ(t.messages["readAloudHandler"]->received.size(), 1u);
    EXPECT_EQ(t.messages["readAloudHandler"]->received[0].body["event"], OsValue("media_source_load"));
    EXPECT_EQ(t.messages["readAloudHandler"]->received[0].body["data"]["media_source"], OsValue("music.mp3"));

    // A book script inserts the trigger's observer and a password field late.
    auto book = t.page(R"(
        const button = document.createElement('button'); button.id = 'late-button';
        document.body.appendChild(button);
        const secret = document.createElement('input'); secret.type = 'password';
        document.body.appendChild(secret);
        await new Promise(r => setTimeout(r, 50));
        button.click();
        return { shown: getComputedStyle(document.getElementById('target')).visibility,
                 fieldDisabled: document.getElementById('field').disabled, secretDisabled: secret.disabled,
                 hasSoundtrack: document.querySelectorAll('audio').length };)");
    ASSERT_TRUE(book) << book.error();
    EXPECT_EQ((*book)["shown"], OsValue("visible"));
    EXPECT_EQ((*book)["fieldDisabled"], OsValue(true));
    EXPECT_EQ((*book)["secretDisabled"], OsValue(true));
    EXPECT_EQ((*book)["hasSoundtrack"], OsValue(0));

    auto engine = t.engine(R"(
        __folira_external_iframe.addBlockedLink('https://example.com/widget/');
        const held = document.getElementById('frame').getAttribute('src');
        const untouched = document.getElementById('other').getAttribute('src');
        __folira_external_iframe.refreshWithoutBlocker();
        const restored = document.getElementById('frame').getAttribute('src');
        __folira_external_iframe.addBlockedLink('https://example.org/');
        const afterEnd = document.getElementById('other').getAttribute('src');
        __folira_read_aloud.highlightElement('spoken', 'reading');
        const highlighted = document.getElementById('spoken').className;
        __folira_read_aloud.installTapHandlerElementIDAndHREF('spoken', 'events.xhtml#spoken');
        document.getElementById('spoken').click();
        __folira_read_aloud.removeTapHandlerElementID('spoken');
        document.getElementById('spoken').click();
        return { held, untouched, restored, afterEnd, highlighted };)");
    ASSERT_TRUE(engine) << engine.error();
    EXPECT_EQ((*engine)["held"], OsValue("data:text/html;base64,PHA+aGVsZDwvcD4="));
    EXPECT_EQ((*engine)["untouched"], OsValue("https://example.org/"));
    EXPECT_EQ((*engine)["restored"], OsValue("https://example.com/widget"));
    EXPECT_EQ((*engine)["afterEnd"], OsValue("https://example.org/"));
    EXPECT_EQ((*engine)["highlighted"], OsValue("reading -epub-media-overlay-active"));
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return t.messages["readAloudHandler"]->received.size() >= 2; }));
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    ASSERT_EQ(t.messages["readAloudHandler"]->received.size(), 2u);
    EXPECT_EQ(t.messages["readAloudHandler"]->received[1].body["event"], OsValue("click"));
    EXPECT_EQ(t.messages["readAloudHandler"]->received[1].body["data"]["href"], OsValue("events.xhtml#spoken"));

    // Read-aloud actions come from the attribute in the extension namespace
    // only; an attribute of the same name without it does nothing.
    ASSERT_TRUE(t.page("document.getElementById('plain').click(); document.getElementById('play').click(); return true;"));
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return t.messages["readAloudHandler"]->received.size() >= 3; }));
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    ASSERT_EQ(t.messages["readAloudHandler"]->received.size(), 3u);
    EXPECT_EQ(t.messages["readAloudHandler"]->received[2].body["event"], OsValue("action"));
    EXPECT_EQ(t.messages["readAloudHandler"]->received[2].body["data"]["action"], OsValue("startstop"));
    EXPECT_EQ(t.messages["readAloudHandler"]->received[2].body["data"]["auto_turn"], OsValue("automatic"));
}

TEST(BEPageScripts, AHostileBookReachesNoEngineHandlerAndSeesOnlyThePageObjects)
{
    BE_TEST_REQUIRE_DISPLAY();
    BETestReadingView t;
    std::string names;
    for (auto const& name : beTestEngineMessageNames)
        names += (names.empty() ? "'" : ",'") + name + "'";
    t.book.add("hostile.xhtml",
        BETestPage("<p id=\"p\">Hostile</p><script>//<![CDATA[\n"
                   "var names = [" + names + "];\n"
                   "var results = { direct: 0, page: 0, globals: [] };\n"
                   "function attack() {\n"
                   "  names.forEach(function (name) {\n"
                   "    try { window.webkit.messageHandlers[name].postMessage({ selector: 'deleteBook:', html: '<img src=x onerror=1>' }); results.direct++; } catch (e) { }\n"
                   "    if (window.Folira && Folira.postMessage(name, true)) results.page++;\n"
                   "  });\n"
                   "  ['__folira_cfi', '__folira_cfi_utilities', '__folira_content_support', '__folira_content_cleanup',\n"
                   "   '__folira_content_layout_info', '__folira_read_aloud', '__folira_external_iframe'].forEach(function (g) {\n"
                   "    if (typeof window[g] !== 'undefined') results.globals.push(g); });\n"
                   "  try { Folira = { postMessage: function () { return true; } }; } catch (e) { }\n"
                   "  document.dispatchEvent(new CustomEvent('folira-audio-ended', { detail: { evil: true } }));\n"
                   "}\n"
                   "attack(); window.addEventListener('load', attack);\n"
                   "document.title = JSON.stringify(results);\n"
                   "//]]></script>"),
        "application/xhtml+xml");
    ASSERT_TRUE(t.make());
    ASSERT_TRUE(t.show("hostile.xhtml"));
    OsTestRunMainLoopUntil([] { return false; }, 0.3);

    auto seen = t.page(R"(
        return { results: JSON.parse(document.title), foliraVersion: typeof Folira.version, postsNothing: Folira.postMessage('turnPage', {}),
                 readingSystem: navigator.epubReadingSystem.name, topLayout: navigator.epubReadingSystem.hasFeature('layout-changes'),
                 touch: navigator.epubReadingSystem.hasFeature('touch-events'), mouse: navigator.epubReadingSystem.hasFeature('mouse-events'),
                 stillOurs: Folira.paginate() };)");
    ASSERT_TRUE(seen) << seen.error();
    EXPECT_EQ((*seen)["results"]["direct"], OsValue(0));
    EXPECT_EQ((*seen)["results"]["page"], OsValue(0));
    EXPECT_EQ((*seen)["results"]["globals"], OsValue(OsArray {}));
    EXPECT_EQ((*seen)["foliraVersion"], OsValue("string"));
    EXPECT_EQ((*seen)["postsNothing"], OsValue(false));
    EXPECT_EQ((*seen)["readingSystem"], OsValue("Folira"));
    EXPECT_EQ((*seen)["topLayout"], OsValue(false));
    EXPECT_EQ((*seen)["touch"], OsValue(true));
    EXPECT_EQ((*seen)["mouse"], OsValue(false));
    EXPECT_EQ((*seen)["stillOurs"], OsValue(-1));

    // Only the engine's own load signal arrived; nothing the book posted did.
    for (auto const& [name, recorder] : t.messages) {
        SCOPED_TRACE(name);
        EXPECT_EQ(recorder->received.size(), name == "BENavigationHandlerJSLoadComplete" ? 1u : 0u);
    }
    // Inside a frame, layout changes are a feature.
    auto framed = t.page(R"(
        const frame = document.createElement('iframe');
        frame.src = 'chapter1.xhtml';
        await new Promise(r => { frame.onload = r; document.body.appendChild(frame); });
        return frame.contentWindow.navigator.epubReadingSystem.hasFeature('layout-changes');)");
    ASSERT_TRUE(framed) << framed.error();
    EXPECT_EQ(*framed, OsValue(true));
}

TEST(BEPageScripts, LayoutFactsSupportAndCleanupMarkTheShownDocument)
{
    BE_TEST_REQUIRE_DISPLAY();
    BETestReadingView t;
    t.book.add("layout.xhtml",
        BETestPage("<p dir=\"rtl\" id=\"first\" name=\"n\">مرحبا</p><img src=\"images/picture.png\"/><table><tr><td>x</td></tr></table>"
                   "<table id=\"wide\" style=\"width: 2000px\"><tr><td>wide</td></tr></table>"
                   "<div style=\"height: 20000px\"></div><img id=\"far\" src=\"images/picture.png\"/>"
                   "<a epub:type=\"noteref\" href=\"#note\">1</a><aside id=\"note\">A note</aside>",
            "<style>p { page-break-before: always; background: url(images/picture.png); }</style>"),
        "application/xhtml+xml");
    ASSERT_TRUE(t.make(OsRect(0, 0, 1000, 600)));
    ASSERT_TRUE(t.show("layout.xhtml"));
    auto facts = t.engine(R"(
        const info = __folira_content_layout_info;
        const frames = info._expandableContentFrames();
        const support = __folira_content_support;
        const bounds = support._computeViewportBounds();
        support._updateImageVisibility();
        const images = document.querySelectorAll('img');
        const rule = document.styleSheets[0].cssRules[0].style;
        return { direction: info._effectiveTextDirection(), vertical: info._effectiveTextDirection('vertical-lr'),
                 keys: Object.keys(frames), anchorKeys: Object.keys(info._anchorFrames()), bounds,
                 nearImage: images[0].getAttribute('src').split(':')[0], farImage: images[1].getAttribute('src').split(':')[0],
                 pageBreak: rule.getPropertyValue('page-break-before'), background: rule.getPropertyValue('background-image'),
                 noteHref: document.querySelector('a').getAttribute('href'), lang: document.body.getAttribute('lang'),
                 wideZoom: document.getElementById('wide').style.zoom, zoomMark: document.getElementById('wide').getAttribute('__folira_zoom') };)");
    ASSERT_TRUE(facts) << facts.error();
    EXPECT_EQ((*facts)["direction"], OsValue("textDirectionRTL"));
    EXPECT_EQ((*facts)["vertical"], OsValue("textDirectionLTR"));
    EXPECT_EQ((*facts)["keys"], OsValue(OsArray { OsValue("img_0"), OsValue("table_1"), OsValue("wide"), OsValue("far") }));
    EXPECT_EQ((*facts)["anchorKeys"], OsValue(OsArray { OsValue("first"), OsValue("wide"), OsValue("far"), OsValue("note") }));
    EXPECT_EQ((*facts)["bounds"]["left"], OsValue(-3000));
    EXPECT_EQ((*facts)["bounds"]["right"], OsValue(7000));
    EXPECT_EQ((*facts)["nearImage"], OsValue("foliraimg"));
    EXPECT_EQ((*facts)["farImage"], OsValue("folira"));
    EXPECT_EQ((*facts)["pageBreak"], OsValue(""));
    EXPECT_NE((*facts)["background"].stringValue().find("foliraimg:"), std::string::npos);
    EXPECT_EQ((*facts)["noteHref"], OsValue("#note__folira_ignore_load"));
    EXPECT_EQ((*facts)["lang"], OsValue("fr"));
    EXPECT_EQ((*facts)["wideZoom"], OsValue("0.5"));
    EXPECT_EQ((*facts)["zoomMark"], OsValue("true"));

    // The layout facts as one batch with keyed, transformed results.
    auto batch = BEEvaluateJavaScriptContext::create();
    for (auto const& [key, script] : BEContentLayoutInfo::scriptsForContentOptions(0xFFFF)) {
        bool frames = key.find("Frames") != std::string::npos;
        batch->addScriptToEvaluate(script, key, frames ? BEEvaluateJavaScriptContext::Transform([](OsValue const& value, std::optional<OsError> const&) {
            return BEEvaluateJavaScriptResultValue(BEJavascriptUtilities::keyedRectsFromKeyedDOMRects(value));
        }) : nullptr);
    }
    auto evaluated = t.web.call("return " + batch->batchScript() + ";", BEEngineContentWorld());
    ASSERT_TRUE(evaluated) << evaluated.error();
    auto results = batch->_transformResults(evaluated->dictionaryValue(), std::nullopt);
    EXPECT_EQ(results->stringResultForKey(BEContentLayoutInfoTextDirectionKey), "textDirectionRTL");
    EXPECT_EQ(results->stringResultForKey(BEContentLayoutInfoWritingModeKey), "horizontal-tb");
    EXPECT_GT(BEJavascriptUtilities::sizeFromJSON(OsValue(OsArray { (*results->dictionaryResultForKey(BEContentLayoutInfoContentSizeKey))["width"],
        (*results->dictionaryResultForKey(BEContentLayoutInfoContentSizeKey))["height"] })).height, 20000);
    auto expandable = results->valueResultForKey(BEContentLayoutInfoExpandableContentFramesKey);
    ASSERT_TRUE(expandable);
    auto const& rects = std::get<std::map<std::string, std::vector<OsRect>>>(*expandable);
    ASSERT_EQ(rects.at("far").size(), 1u);
    EXPECT_GT(rects.at("far")[0].minY(), 20000);

    // A tap on the note reference asks for the pop-up with the note's markup.
    auto tapped = t.page("document.querySelector('a').click(); return true;");
    ASSERT_TRUE(tapped);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !t.messages["showAside"]->received.empty(); }));
    EXPECT_EQ(t.messages["showAside"]->received[0].body["html"], OsValue("A note"));
    EXPECT_EQ(t.messages["showAside"]->received[0].body["title"], OsValue("1"));
    // What the scripts post passes the receivers' checks unchanged.
    for (auto const& [name, recorder] : t.messages) {
        for (auto const& message : recorder->received) {
            SCOPED_TRACE(name);
            auto validated = BEValidatedContentMessageBody(message);
            ASSERT_TRUE(validated) << validated.error();
        }
    }
}
