#include "ContentMessage.h"

#include "BookEPUBLocalizedString.h"
#include "OsJSON.h"
#include "OsLog.h"
#include "OsValue.h"

#include <array>
#include <cmath>
#include <sstream>

namespace {

using Limits = ContentMessageLimits;

OsLog const& contentMessageLog()
{
    static OsLog const log("com.kestrane.Folira", "BookEPUB/ContentMessage");
    return log;
}

// Decoding failure, unwound to decode() only.
struct ContentMessageRefusal { };

[[noreturn]] void refuseContentMessage() { throw ContentMessageRefusal {}; }

OsDictionary const& dictionaryBody(OsValue const& body)
{
    auto const* dictionary = body.ifDictionary();
    if (!dictionary)
        refuseContentMessage();
    return *dictionary;
}

// A number of the page: finite and within the coordinate bound. Booleans are
// not numbers here (the scripts send true numbers for every numeric field).
std::optional<double> pageNumber(OsValue const* value)
{
    if (!value || !(value->isInteger() || value->isReal()))
        return std::nullopt;
    double number = value->realValue();
    if (!std::isfinite(number) || std::fabs(number) > Limits::maximumCoordinate)
        refuseContentMessage();
    return number;
}

// A value of the wrong kind counts as missing; a text over its bound is
// refused outright (it is not the page's ordinary output).
std::optional<std::string> pageText(OsValue const* value, size_t limit)
{
    if (!value || !value->isString())
        return std::nullopt;
    auto const& text = *value->ifString();
    if (text.size() > limit)
        refuseContentMessage();
    return text;
}

std::string requiredText(OsDictionary const& body, char const* key, size_t limit)
{
    auto text = pageText(body.find(key), limit);
    if (!text)
        refuseContentMessage();
    return *text;
}

std::optional<OsURL> pageURL(OsValue const* value)
{
    auto text = pageText(value, Limits::maximumIdentifierLength);
    if (!text)
        return std::nullopt;
    auto url = OsURL::parse(*text);
    if (!url || url->scheme().empty())
        return std::nullopt;
    return url;
}

// A dictionary whose values are all finite numbers, read as a rectangle
// (none when one of the four keys is missing); anything else refuses.
std::optional<OsRect> scriptRect(OsValue const& value)
{
    auto const* dictionary = value.ifDictionary();
    if (!dictionary || dictionary->size() > Limits::maximumEntryCount)
        refuseContentMessage();
    for (auto const& [key, field] : dictionary->entries()) {
        if (!pageNumber(&field))
            refuseContentMessage();
    }
    auto top = pageNumber(dictionary->find("top"));
    auto left = pageNumber(dictionary->find("left"));
    auto width = pageNumber(dictionary->find("width"));
    auto height = pageNumber(dictionary->find("height"));
    if (!top || !left || !width || !height)
        return std::nullopt;
    return OsRect(*left, *top, *width, *height);
}

std::vector<OsRect> scriptRects(OsValue const& value)
{
    auto const* list = value.ifArray();
    if (!list || list->size() > Limits::maximumRectCount)
        refuseContentMessage();
    std::vector<OsRect> rects;
    for (auto const& element : *list) {
        if (auto rect = scriptRect(element))
            rects.push_back(*rect);
    }
    return rects;
}

double clampedZoom(double zoom) { return zoom > Limits::maximumZoomScale ? Limits::maximumZoomScale : zoom; }

ContentMessage::ReadAloud decodeReadAloud(OsValue const& body)
{
    auto const& dictionary = dictionaryBody(body);
    auto eventText = pageText(dictionary.find("event"), Limits::maximumIdentifierLength);
    std::optional<ContentMessage::ReadAloud::Event> event;
    if (eventText == "media_source_load")
        event = ContentMessage::ReadAloud::Event::sourceLoad;
    else if (eventText == "click")
        event = ContentMessage::ReadAloud::Event::click;
    else if (eventText == "action")
        event = ContentMessage::ReadAloud::Event::action;
    auto const* data = dictionary.find("data");
    if (!event || !data || !data->isDictionary() || data->dictionaryValue().size() > Limits::maximumEntryCount)
        refuseContentMessage();
    if (*event == ContentMessage::ReadAloud::Event::sourceLoad) {
        auto source = pageText(data->dictionaryValue().find("media_source"), Limits::maximumIdentifierLength);
        if (!source) {
            contentMessageLog().error("Malformed payload for {}! {}", OsPrivate(*eventText), OsPrivate(ContentMessageBodyText(*data)));
            refuseContentMessage();
        }
        return { *event, *source };
    }
    ContentMessage::ReadAloud::Object object;
    for (auto const& [key, value] : data->dictionaryValue().entries()) {
        auto text = pageText(&value, Limits::maximumIdentifierLength);
        if (!text)
            refuseContentMessage();
        object[key] = *text;
    }
    return { *event, object };
}

ContentMessage::MediaPlayback decodeMediaPlayback(OsValue const& body)
{
    auto number = pageNumber(&body);
    if (!number || *number != std::floor(*number))
        refuseContentMessage();
    return { int64_t(*number) };
}

ContentMessage::Selection decodeSelection(OsValue const& body)
{
    auto const& dictionary = dictionaryBody(body);
    ContentMessage::Selection selection;
    selection.selectionText = requiredText(dictionary, "selectionText", Limits::maximumTextLength);
    selection.contextText = requiredText(dictionary, "contextText", Limits::maximumTextLength);
    selection.cfi = requiredText(dictionary, "cfi", Limits::maximumIdentifierLength);
    auto const* rects = dictionary.find("rects");
    if (!rects)
        refuseContentMessage();
    selection.rangeRects = scriptRects(*rects);
    // A script boolean: a boolean or the number 0 or 1.
    auto const* anchor = dictionary.find("containsAnchor");
    if (anchor && anchor->isBool()) {
        selection.containsAnchor = anchor->boolValue();
    } else {
        auto number = pageNumber(anchor);
        if (!number || (*number != 0 && *number != 1))
            refuseContentMessage();
        selection.containsAnchor = *number == 1;
    }
    auto ordinal = pageNumber(dictionary.find("ordinal"));
    if (!ordinal || *ordinal != std::floor(*ordinal))
        refuseContentMessage();
    selection.ordinal = int64_t(*ordinal);
    return selection;
}

ContentMessage::CFIUpdate decodeCFIUpdate(OsValue const& body)
{
    auto const& dictionary = dictionaryBody(body);
    ContentMessage::CFIUpdate update;
    auto event = requiredText(dictionary, "event", Limits::maximumIdentifierLength);
    if (event == "load")
        update.event = ContentMessage::CFIUpdate::Event::load;
    else if (event == "scroll")
        update.event = ContentMessage::CFIUpdate::Event::scroll;
    else
        refuseContentMessage();
    auto const* visible = dictionary.find("visibleCFIs");
    if (!visible)
        refuseContentMessage();
    auto const& cfis = dictionaryBody(*visible);
    update.range = CFIRange { requiredText(cfis, "start", Limits::maximumIdentifierLength),
        requiredText(cfis, "end", Limits::maximumIdentifierLength) };
    update.repText = requiredText(cfis, "repText", Limits::maximumTextLength);
    auto const* rect = cfis.find("cfiRect");
    if (!rect)
        refuseContentMessage();
    auto contentRect = scriptRect(*rect);
    if (!contentRect)
        refuseContentMessage();
    update.contentRect = *contentRect;
    return update;
}

ContentMessage::ExpandedContent decodeExpandedContent(OsValue const& body)
{
    auto const& dictionary = dictionaryBody(body);
    ContentMessage::ExpandedContent content;
    content.url = pageURL(dictionary.find("url"));
    content.documentURL = pageURL(dictionary.find("documentURL"));
    content.usdzSource = pageText(dictionary.find("usdzSource"), Limits::maximumIdentifierLength);
    content.src = pageText(dictionary.find("src"), Limits::maximumIdentifierLength);
    content.html = pageText(dictionary.find("html"), Limits::maximumMarkupLength);
    content.title = pageText(dictionary.find("title"), Limits::maximumTextLength);
    content.location = pageText(dictionary.find("location"), Limits::maximumIdentifierLength);
    if (auto zoom = pageNumber(dictionary.find("zoomScale")); zoom && *zoom > 0)
        content.zoomScale = clampedZoom(*zoom);
    if (auto const* size = dictionary.find("size"); size && size->isArray()) {
        auto const& numbers = size->arrayValue();
        if (numbers.size() > 2)
            refuseContentMessage();
        bool allNumbers = true;
        for (auto const& number : numbers)
            allNumbers = allNumbers && pageNumber(&number).has_value();
        if (allNumbers && !numbers.empty()) {
            double width = numbers.front().realValue(), height = numbers.back().realValue();
            if (width < 0 || height < 0)
                refuseContentMessage();
            content.size = OsSize { width, height };
        }
    }
    if (auto const* rects = dictionary.find("rects"); rects && rects->isArray())
        content.rects = scriptRects(*rects);
    return content;
}

ContentMessage::Footnote decodeFootnote(OsValue const& body)
{
    auto const& dictionary = dictionaryBody(body);
    ContentMessage::Footnote note;
    note.documentURL = pageURL(dictionary.find("documentURL"));
    note.html = pageText(dictionary.find("html"), Limits::maximumMarkupLength);
    note.title = pageText(dictionary.find("title"), Limits::maximumTextLength);
    note.location = pageText(dictionary.find("location"), Limits::maximumIdentifierLength);
    note.contentType = pageText(dictionary.find("contentType"), Limits::maximumIdentifierLength);
    if (auto const* rect = dictionary.find("rect"); rect && rect->isDictionary())
        note.rect = scriptRect(*rect);
    if (auto zoom = pageNumber(dictionary.find("zoomScale")); zoom && *zoom > 0)
        note.zoomScale = clampedZoom(*zoom);
    return note;
}

ContentMessage::TurnPage decodeTurnPage(OsValue const& body)
{
    auto direction = ContentMessageDirectionFromRawValue(requiredText(dictionaryBody(body), "direction", Limits::maximumIdentifierLength));
    if (!direction)
        refuseContentMessage();
    return { *direction };
}

ContentMessage::PerformOperation decodePerformOperation(OsValue const& body)
{
    auto operation = EditOperationFromLocalizedTitle(requiredText(dictionaryBody(body), "selector", Limits::maximumIdentifierLength));
    if (!operation)
        refuseContentMessage();
    return { *operation };
}

struct EditOperationRow {
    ContentMessage::EditOperation operation;
    char const* rawValue;
    char const* title;
};

constexpr std::array<EditOperationRow, 11> editOperationRows { {
    { ContentMessage::EditOperation::copy, "copy:", "Copy" },
    { ContentMessage::EditOperation::remove, "remove:", "Remove" },
    { ContentMessage::EditOperation::selectBookmarkedLink, "selectBookmarkedLink:", "Open Link" },
    { ContentMessage::EditOperation::highlightSelection, "highlightSelection:", "Highlight" },
    { ContentMessage::EditOperation::annotateSelection, "annotateSelection:", "Add Note" },
    { ContentMessage::EditOperation::bookmarkSelection, "bookmarkSelection:", "Bookmark" },
    { ContentMessage::EditOperation::lookUpSelection, "lookUpSelection:", "Look Up" },
    { ContentMessage::EditOperation::searchSelection, "searchSelection:", "Search" },
    { ContentMessage::EditOperation::translateSelection, "translateSelection:", "Translate" },
    { ContentMessage::EditOperation::shareSelection, "shareSelection:", "Share" },
    { ContentMessage::EditOperation::endOfBook, "endOfBook:", "End of book experience" },
} };

std::string rectsText(std::vector<OsRect> const& rects)
{
    std::ostringstream out;
    out << "[";
    for (size_t i = 0; i < rects.size(); ++i)
        out << (i ? ", " : "") << rects[i];
    out << "]";
    return out.str();
}

} // namespace

std::optional<JSMessage> JSMessageFromRawValue(std::string_view name)
{
    return JSMessageFromName(name);
}

std::string ContentMessageBodyText(OsValue const& body)
{
    auto json = OsJSONSerialize(body);
    return json ? *json : std::string("<unwritable body>");
}

std::string JSMessageRawValue(JSMessage message)
{
    return std::string(messageName(message));
}

std::vector<JSMessage> const& JSMessageAllCases()
{
    static std::vector<JSMessage> const all = [] {
        std::vector<JSMessage> cases;
        for (int message = int(JSMessage::readAloud); message <= int(JSMessage::performOperation); ++message)
            cases.push_back(JSMessage(message));
        return cases;
    }();
    return all;
}

char const* ContentMessageReadAloudEventRawValue(ContentMessage::ReadAloud::Event event)
{
    switch (event) {
    case ContentMessage::ReadAloud::Event::sourceLoad: return "media_source_load";
    case ContentMessage::ReadAloud::Event::click: return "click";
    case ContentMessage::ReadAloud::Event::action: return "action";
    }
    return "";
}

char const* ContentMessageCFIUpdateEventRawValue(ContentMessage::CFIUpdate::Event event)
{
    return event == ContentMessage::CFIUpdate::Event::load ? "load" : "scroll";
}

char const* ContentMessageDirectionRawValue(ContentMessage::Direction direction)
{
    switch (direction) {
    case ContentMessage::Direction::next: return "next";
    case ContentMessage::Direction::previous: return "previous";
    case ContentMessage::Direction::nextChapter: return "nextChapter";
    case ContentMessage::Direction::previousChapter: return "previousChapter";
    }
    return "";
}

std::optional<ContentMessage::Direction> ContentMessageDirectionFromRawValue(std::string_view raw)
{
    for (auto direction : { ContentMessage::Direction::next, ContentMessage::Direction::previous, ContentMessage::Direction::nextChapter,
             ContentMessage::Direction::previousChapter }) {
        if (raw == ContentMessageDirectionRawValue(direction))
            return direction;
    }
    return std::nullopt;
}

char const* EditOperationRawValue(ContentMessage::EditOperation operation)
{
    return editOperationRows[size_t(operation)].rawValue;
}

std::optional<ContentMessage::EditOperation> EditOperationFromRawValue(std::string_view raw)
{
    for (auto const& row : editOperationRows) {
        if (raw == row.rawValue)
            return row.operation;
    }
    return std::nullopt;
}

std::vector<ContentMessage::EditOperation> const& EditOperationAllCases()
{
    static std::vector<ContentMessage::EditOperation> const all = [] {
        std::vector<ContentMessage::EditOperation> cases;
        for (auto const& row : editOperationRows)
            cases.push_back(row.operation);
        return cases;
    }();
    return all;
}

std::string EditOperationLocalizedTitle(ContentMessage::EditOperation operation, bool hasNote)
{
    if (operation == ContentMessage::EditOperation::endOfBook)
        return "End of book experience";
    if (operation == ContentMessage::EditOperation::annotateSelection && hasNote)
        return bookEPUBLocalizedString("Note");
    return bookEPUBLocalizedString(editOperationRows[size_t(operation)].title);
}

std::optional<ContentMessage::EditOperation> EditOperationFromLocalizedTitle(std::string_view title)
{
    using Op = ContentMessage::EditOperation;
    for (auto operation : { Op::selectBookmarkedLink, Op::annotateSelection, Op::highlightSelection, Op::bookmarkSelection,
             Op::lookUpSelection, Op::searchSelection, Op::translateSelection, Op::copy, Op::shareSelection, Op::remove }) {
        if (title == EditOperationLocalizedTitle(operation, true))
            return operation;
    }
    if (title == "End of book experience")
        return Op::endOfBook;
    return std::nullopt;
}

std::optional<OsRect> OsRectFromScriptDictionary(OsValue const& value)
{
    try {
        return scriptRect(value);
    } catch (ContentMessageRefusal const&) {
        return std::nullopt;
    }
}

std::variant<ContentMessage, ContentMessageError> ContentMessage::decode(JSMessage message, OsValue const& body)
{
    try {
        switch (message) {
        case JSMessage::readAloud: return ContentMessage { decodeReadAloud(body) };
        case JSMessage::mediaPlayback: return ContentMessage { decodeMediaPlayback(body) };
        case JSMessage::selectionChange: return ContentMessage { decodeSelection(body) };
        case JSMessage::selectionCleared: return ContentMessage { SelectionCleared {} };
        case JSMessage::visibleCFIUpdate: return ContentMessage { decodeCFIUpdate(body) };
        case JSMessage::expandContent: return ContentMessage { decodeExpandedContent(body) };
        case JSMessage::showFootnote: return ContentMessage { decodeFootnote(body) };
        case JSMessage::toggleBookmark: return ContentMessage { ToggleBookmark {} };
        case JSMessage::turnPage: return ContentMessage { decodeTurnPage(body) };
        case JSMessage::checkOperation: return ContentMessage { CheckOperation {} };
        case JSMessage::performOperation: return ContentMessage { decodePerformOperation(body) };
        }
    } catch (ContentMessageRefusal const&) {
    }
    return ContentMessageError {};
}

std::string ContentMessage::CFIUpdate::description() const
{
    return std::string("<CFIUpdate>\n    event: ") + ContentMessageCFIUpdateEventRawValue(event) + "\n    range: " + range.description();
}

std::string ContentMessage::description() const
{
    std::ostringstream out;
    out << "<ContentMessage> ";
    // Texts of the page (selection, markup, titles, read-aloud data) stay out:
    // descriptions reach log lines.
    std::visit(
        [&](auto const& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, ReadAloud>)
                out << "    readAloud\n        event: " << ContentMessageReadAloudEventRawValue(payload.event);
            else if constexpr (std::is_same_v<T, MediaPlayback>)
                out << "    mediaPlayback\n        " << payload.playingCount;
            else if constexpr (std::is_same_v<T, Selection>)
                out << "    selectionChange\n        ordinal: " << payload.ordinal << " rects: " << rectsText(payload.rangeRects)
                    << " containsAnchor: " << (payload.containsAnchor ? "true" : "false");
            else if constexpr (std::is_same_v<T, CFIUpdate>)
                out << "    visibleCFIUpdate\n        update: " << payload.description();
            else if constexpr (std::is_same_v<T, ExpandedContent>)
                out << "    expandContent\n        size: " << payload.size << " zoomScale: " << payload.zoomScale;
            else if constexpr (std::is_same_v<T, Footnote>)
                out << "    showFootnote\n        hasHTML: " << (payload.html ? "true" : "false");
            else if constexpr (std::is_same_v<T, TurnPage>)
                out << "    turnPage\n        " << ContentMessageDirectionRawValue(payload.direction);
            else if constexpr (std::is_same_v<T, PerformOperation>)
                out << "    performOperation\n        " << EditOperationRawValue(payload.operation);
            else if constexpr (std::is_same_v<T, SelectionCleared>)
                out << "    selectionCleared";
            else if constexpr (std::is_same_v<T, ToggleBookmark>)
                out << "    toggleBookmark";
            else
                out << "    checkOperation";
        },
        value);
    return out.str();
}
