#include "ContentMessage.h"
#include "OsLog.h"
#include "OsValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

OsValue contentMessageRect(double left, double top, double width, double height)
{
    return OsDictionary { { "top", top }, { "left", left }, { "width", width }, { "height", height } };
}

OsDictionary contentMessageSelectionBody()
{
    return OsDictionary { { "selectionText", "whale" }, { "contextText", "Call me Ishmael. The whale." },
        { "rects", OsArray { contentMessageRect(1, 2, 3, 4) } }, { "cfi", "/6/4!/4/2,/1:0,/1:5" }, { "containsAnchor", false },
        { "ordinal", 3 } };
}

OsDictionary with(OsDictionary body, std::string const& key, OsValue value)
{
    body.set(key, std::move(value));
    return body;
}

OsDictionary without(OsDictionary body, std::string const& key)
{
    body.remove(key);
    return body;
}

std::optional<ContentMessage> decodeContentMessage(JSMessage name, OsValue const& body)
{
    auto decoded = ContentMessage::decode(name, body);
    if (auto* message = std::get_if<ContentMessage>(&decoded))
        return *message;
    return std::nullopt;
}

double const contentMessageNaN = std::numeric_limits<double>::quiet_NaN();
double const contentMessageInfinity = std::numeric_limits<double>::infinity();

}

TEST(ContentMessage, RefusesIllFormedBodies)
{
    auto huge = std::string(ContentMessageLimits::maximumTextLength + 1, 'x');
    struct Case {
        char const* what;
        JSMessage name;
        OsValue body;
    };
    std::vector<Case> const cases {
        { "playing count as text", JSMessage::mediaPlayback, "2" },
        { "playing count not whole", JSMessage::mediaPlayback, 2.5 },
        { "playing count NaN", JSMessage::mediaPlayback, contentMessageNaN },
        { "playing count infinite", JSMessage::mediaPlayback, contentMessageInfinity },
        { "direction in other case", JSMessage::turnPage, OsDictionary { { "direction", "NEXT" } } },
        { "turn without direction", JSMessage::turnPage, OsDictionary {} },
        { "selector not a title", JSMessage::performOperation, OsDictionary { { "selector", "Add Note" } } },
        { "selector unknown", JSMessage::performOperation, OsDictionary { { "selector", "deleteEverything:" } } },
        { "selector a raw value", JSMessage::performOperation, OsDictionary { { "selector", "copy:" } } },
        { "selection without ordinal", JSMessage::selectionChange, without(contentMessageSelectionBody(), "ordinal") },
        { "selection ordinal not whole", JSMessage::selectionChange, with(contentMessageSelectionBody(), "ordinal", 1.5) },
        { "selection rect NaN", JSMessage::selectionChange,
            with(contentMessageSelectionBody(), "rects", OsArray { contentMessageRect(contentMessageNaN, 0, 1, 1) }) },
        { "selection rect infinite", JSMessage::selectionChange,
            with(contentMessageSelectionBody(), "rects", OsArray { contentMessageRect(0, contentMessageInfinity, 1, 1) }) },
        { "selection rect huge", JSMessage::selectionChange,
            with(contentMessageSelectionBody(), "rects", OsArray { contentMessageRect(0, 0, 1e300, 1) }) },
        { "selection rect element not numbers", JSMessage::selectionChange,
            with(contentMessageSelectionBody(), "rects", OsArray { OsDictionary { { "top", "1" } } }) },
        { "selection rect null value", JSMessage::selectionChange,
            with(contentMessageSelectionBody(), "rects", OsArray { OsDictionary { { "top", nullptr } } }) },
        { "selection text oversized", JSMessage::selectionChange, with(contentMessageSelectionBody(), "selectionText", huge) },
        { "too many rects", JSMessage::selectionChange,
            with(contentMessageSelectionBody(), "rects",
                OsArray(ContentMessageLimits::maximumRectCount + 1, contentMessageRect(0, 0, 1, 1))) },
        { "anchor flag 2", JSMessage::selectionChange, with(contentMessageSelectionBody(), "containsAnchor", 2) },
        { "selection body a list", JSMessage::selectionChange, OsArray {} },
        { "cfi update event unknown", JSMessage::visibleCFIUpdate,
            OsDictionary { { "event", "resize" },
                { "visibleCFIs", OsDictionary { { "start", "a" }, { "end", "b" }, { "repText", "t" }, { "cfiRect", contentMessageRect(0, 0, 1, 1) } } } } },
        { "cfi update without repText", JSMessage::visibleCFIUpdate,
            OsDictionary { { "event", "load" }, { "visibleCFIs", OsDictionary { { "start", "a" }, { "end", "b" } } } } },
        { "zoom infinite", JSMessage::expandContent, OsDictionary { { "zoomScale", contentMessageInfinity } } },
        { "size negative", JSMessage::expandContent, OsDictionary { { "size", OsArray { -1, 5 } } } },
        { "aside rect NaN", JSMessage::showFootnote, OsDictionary { { "rect", contentMessageRect(0, contentMessageNaN, 1, 1) } } },
        { "read-aloud event unknown", JSMessage::readAloud, OsDictionary { { "event", "audio-ended" }, { "data", OsDictionary {} } } },
        { "read-aloud data not texts", JSMessage::readAloud,
            OsDictionary { { "event", "action" }, { "data", OsDictionary { { "action", "x" }, { "auto_turn", nullptr } } } } },
        { "read-aloud source missing", JSMessage::readAloud, OsDictionary { { "event", "media_source_load" }, { "data", OsDictionary {} } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(decodeContentMessage(c.name, c.body));
    }
    // The read-aloud decoder names the malformed source load itself, without the page's data.
    auto lines = OsLogStore::find("Malformed payload for <private>! <private>");
    EXPECT_FALSE(lines.empty());
}

TEST(ContentMessage, DecodesTheScriptsBodiesWithTheirDefaults)
{
    auto count = decodeContentMessage(JSMessage::mediaPlayback, 2);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->get<ContentMessage::MediaPlayback>()->playingCount, 2);

    auto turn = decodeContentMessage(JSMessage::turnPage, OsDictionary { { "direction", "nextChapter" } });
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->get<ContentMessage::TurnPage>()->direction, ContentMessage::Direction::nextChapter);

    for (auto [title, operation] : std::vector<std::pair<char const*, ContentMessage::EditOperation>> {
             { "Note", ContentMessage::EditOperation::annotateSelection }, { "Remove", ContentMessage::EditOperation::remove },
             { "End of book experience", ContentMessage::EditOperation::endOfBook }, { "Open Link", ContentMessage::EditOperation::selectBookmarkedLink } }) {
        auto performed = decodeContentMessage(JSMessage::performOperation, OsDictionary { { "selector", title } });
        ASSERT_TRUE(performed) << title;
        EXPECT_EQ(performed->get<ContentMessage::PerformOperation>()->operation, operation);
    }

    // A rectangle lacking a side is left out, the others keep their order.
    auto selection = decodeContentMessage(JSMessage::selectionChange,
        with(contentMessageSelectionBody(), "rects",
            OsArray { contentMessageRect(1, 2, 3, 4), OsDictionary { { "top", 1 }, { "left", 1 }, { "width", 1 } }, contentMessageRect(5, 6, 7, 8) }));
    ASSERT_TRUE(selection);
    auto const* value = selection->get<ContentMessage::Selection>();
    EXPECT_EQ(value->rangeRects, (std::vector<OsRect> { OsRect(1, 2, 3, 4), OsRect(5, 6, 7, 8) }));
    EXPECT_EQ(value->selectionText, "whale");
    EXPECT_EQ(value->ordinal, 3);
    EXPECT_FALSE(value->containsAnchor);

    auto empty = decodeContentMessage(JSMessage::expandContent, OsDictionary {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty->get<ContentMessage::ExpandedContent>(), ContentMessage::ExpandedContent {});
    auto sized = decodeContentMessage(JSMessage::expandContent,
        OsDictionary { { "size", OsArray { 300 } }, { "zoomScale", "1.5" }, { "src", "folira://book/a.png" }, { "url", "not a url" } });
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->get<ContentMessage::ExpandedContent>()->size, (OsSize { 300, 300 }));
    EXPECT_EQ(sized->get<ContentMessage::ExpandedContent>()->zoomScale, 0);
    EXPECT_EQ(sized->get<ContentMessage::ExpandedContent>()->url, std::nullopt);
    auto zoomed = decodeContentMessage(JSMessage::expandContent, OsDictionary { { "size", OsArray { 300, 200 } }, { "zoomScale", 50 } });
    EXPECT_EQ(zoomed->get<ContentMessage::ExpandedContent>()->size, (OsSize { 300, 200 }));
    EXPECT_EQ(zoomed->get<ContentMessage::ExpandedContent>()->zoomScale, ContentMessageLimits::maximumZoomScale);

    auto aside = decodeContentMessage(JSMessage::showFootnote, OsDictionary { { "html", "<p>n</p>" } });
    ASSERT_TRUE(aside);
    EXPECT_EQ(aside->get<ContentMessage::Footnote>()->zoomScale, std::nullopt);

    auto update = decodeContentMessage(JSMessage::visibleCFIUpdate,
        OsDictionary { { "event", "scroll" },
            { "visibleCFIs", OsDictionary { { "start", "s" }, { "end", "e" }, { "repText", "secret passage" }, { "cfiRect", contentMessageRect(0, 10, 1, 1) } } } });
    ASSERT_TRUE(update);
    EXPECT_EQ(update->get<ContentMessage::CFIUpdate>()->range, (CFIRange { "s", "e" }));
    EXPECT_EQ(update->description().find("secret"), std::string::npos);

    auto click = decodeContentMessage(JSMessage::readAloud,
        OsDictionary { { "event", "click" }, { "data", OsDictionary { { "id", "p1" }, { "href", "#a" } } } });
    ASSERT_TRUE(click);
    EXPECT_EQ(std::get<ContentMessage::ReadAloud::Object>(click->get<ContentMessage::ReadAloud>()->payload).at("id"), "p1");

    for (auto name : { JSMessage::toggleBookmark, JSMessage::selectionCleared, JSMessage::checkOperation })
        EXPECT_TRUE(decodeContentMessage(name, OsValue()));
}

TEST(ContentMessage, EditOperationsNameTheirActionsAndTitles)
{
    ASSERT_EQ(EditOperationAllCases().size(), 11u);
    for (auto operation : EditOperationAllCases()) {
        std::string raw = EditOperationRawValue(operation);
        EXPECT_EQ(raw.back(), ':');
        EXPECT_EQ(EditOperationFromRawValue(raw), operation);
    }
    EXPECT_EQ(EditOperationLocalizedTitle(ContentMessage::EditOperation::annotateSelection), "Add Note");
    EXPECT_EQ(EditOperationLocalizedTitle(ContentMessage::EditOperation::annotateSelection, true), "Note");
    EXPECT_EQ(JSMessageAllCases().size(), 11u);
    EXPECT_EQ(JSMessageRawValue(JSMessageAllCases().front()), "readAloudHandler");
}
