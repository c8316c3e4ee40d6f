#pragma once

#include "CFIRange.h"
#include "LocationControlling.h"
#include "OsGeometry.h"
#include "OsURL.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class OsValue;

std::optional<JSMessage> JSMessageFromRawValue(std::string_view);
std::string JSMessageRawValue(JSMessage);
std::vector<JSMessage> const& JSMessageAllCases();

// The only error of decoding a body.
struct ContentMessageError {
    enum Code { invalidPayload };
    Code code { invalidPayload };
    bool operator==(ContentMessageError const&) const { return true; }
};

// Outside data is bounded before native code acts on it: text sizes, list
// lengths and the magnitude of every number (non-finite numbers never pass).
struct ContentMessageLimits {
    static constexpr size_t maximumTextLength = 512 * 1024;
    static constexpr size_t maximumMarkupLength = 2 * 1024 * 1024;
    static constexpr size_t maximumIdentifierLength = 16 * 1024;  // CFIs, URLs, names
    static constexpr size_t maximumRectCount = 4096;
    static constexpr size_t maximumEntryCount = 256;
    static constexpr double maximumCoordinate = 1.0e8;
    static constexpr double maximumZoomScale = 10;
};

struct ContentMessage {
    struct ReadAloud {
        enum class Event { sourceLoad, click, action };
        using Object = std::map<std::string, std::optional<std::string>>;
        Event event { Event::click };
        // The sound-track source (sourceLoad) or the event's data.
        std::variant<std::string, Object> payload;
        bool operator==(ReadAloud const&) const = default;
    };

    struct Selection {
        std::string selectionText;
        std::string contextText;
        std::vector<OsRect> rangeRects;
        std::string cfi;
        bool containsAnchor { false };
        // The document of the web view that posted (never what the page claims).
        int64_t ordinal { 0 };
        bool operator==(Selection const&) const = default;
    };

    struct CFIUpdate {
        enum class Event { load, scroll };
        Event event { Event::load };
        CFIRange range;
        std::string repText;
        OsRect contentRect;
        bool operator==(CFIUpdate const&) const = default;
        // Never holds the representative text or the rectangle.
        std::string description() const;
    };

    struct ExpandedContent {
        std::optional<OsURL> url;
        std::optional<std::string> usdzSource;
        std::optional<std::string> src;
        std::optional<std::string> html;
        std::optional<OsURL> documentURL;
        OsSize size { 0, 0 };
        double zoomScale { 0 };
        std::optional<std::string> title;
        std::optional<std::string> location;
        std::optional<std::vector<OsRect>> rects;
        bool operator==(ExpandedContent const&) const = default;
    };

    struct Footnote {
        std::optional<OsURL> documentURL;
        std::optional<std::string> html;
        std::optional<std::string> location;
        std::optional<std::string> title;
        std::optional<std::string> contentType;
        std::optional<double> zoomScale;
        std::optional<OsRect> rect;
        bool operator==(Footnote const&) const = default;
    };

    enum class Direction { next, previous, nextChapter, previousChapter };

    // The operations of the text edit menu; the raw value names the action
    // the receiver performs.
    enum class EditOperation {
        copy,
        remove,
        selectBookmarkedLink,
        highlightSelection,
        annotateSelection,
        bookmarkSelection,
        lookUpSelection,
        searchSelection,
        translateSelection,
        shareSelection,
        endOfBook,
    };

    struct SelectionCleared { bool operator==(SelectionCleared const&) const = default; };
    struct ToggleBookmark { bool operator==(ToggleBookmark const&) const = default; };
    struct CheckOperation { bool operator==(CheckOperation const&) const = default; };
    struct MediaPlayback {
        int64_t playingCount { 0 };
        bool operator==(MediaPlayback const&) const = default;
    };
    struct TurnPage {
        Direction direction { Direction::next };
        bool operator==(TurnPage const&) const = default;
    };
    struct PerformOperation {
        EditOperation operation { EditOperation::copy };
        bool operator==(PerformOperation const&) const = default;
    };

    using Value = std::variant<ReadAloud, MediaPlayback, Selection, CFIUpdate, ExpandedContent, Footnote, TurnPage, PerformOperation,
        SelectionCleared, ToggleBookmark, CheckOperation>;
    Value value;

    bool operator==(ContentMessage const&) const = default;

    // Decodes a body the page posted; nothing partial is ever produced.
    static std::variant<ContentMessage, ContentMessageError> decode(JSMessage, OsValue const& body);

    // For log lines: payload texts are never part of it.
    std::string description() const;

    template<class T> T const* get() const { return std::get_if<T>(&value); }
};

char const* ContentMessageReadAloudEventRawValue(ContentMessage::ReadAloud::Event);
char const* ContentMessageCFIUpdateEventRawValue(ContentMessage::CFIUpdate::Event);
char const* ContentMessageDirectionRawValue(ContentMessage::Direction);
std::optional<ContentMessage::Direction> ContentMessageDirectionFromRawValue(std::string_view);

char const* EditOperationRawValue(ContentMessage::EditOperation);
std::optional<ContentMessage::EditOperation> EditOperationFromRawValue(std::string_view);
std::vector<ContentMessage::EditOperation> const& EditOperationAllCases();
// The title shown for the operation ("Note" for annotating when the flag is set).
std::string EditOperationLocalizedTitle(ContentMessage::EditOperation, bool hasNote = false);
// The operation whose title (with the flag set) is exactly the text.
std::optional<ContentMessage::EditOperation> EditOperationFromLocalizedTitle(std::string_view);

// The body as text, for private log arguments.
std::string ContentMessageBodyText(OsValue const&);

// A rectangle from the script dictionary {top, left, width, height}; none
// when a key is missing or a value is not a finite number in range.
std::optional<OsRect> OsRectFromScriptDictionary(OsValue const&);
