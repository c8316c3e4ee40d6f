#pragma once

#include "CFIRange.h"
#include "OsGeometry.h"
#include "OsURL.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A decoded message of the content scripts.
struct ContentMessage {
    struct ReadAloud {
        enum class Event { sourceLoad, click, action };
        Event event { Event::click };
        std::variant<std::string, std::map<std::string, std::optional<std::string>>> payload;
        std::string description() const;
    };
    struct MediaPlayback {
        int64_t state { 0 };
    };
    struct Selection {
        std::string selectionText;
        std::string contextText;
        std::vector<OsRect> rangeRects;
        std::string cfi;
        bool containsAnchor { false };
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
    };
    struct ExpandedContent {
        std::optional<OsURL> url;
        std::optional<std::string> usdzSource;
        std::optional<std::string> src;
        std::optional<std::string> html;
        std::optional<OsURL> documentURL;
        OsSize size;
        double zoomScale { 0 };
        std::optional<std::string> title;
        std::optional<std::string> location;
        std::optional<std::vector<OsRect>> rects;
    };
    struct Footnote {
        std::optional<OsURL> documentURL;
        std::optional<std::string> html;
        std::optional<std::string> location;
        std::optional<std::string> title;
        std::optional<std::string> contentType;
        std::optional<double> zoomScale;
        std::optional<OsRect> rect;
    };
    enum class Direction { next, previous, nextChapter, previousChapter };
    // The operations of the text edit menu; the raw value is the action's name.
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
    struct SelectionCleared { };
    struct ToggleBookmark { };
    struct CheckOperation { };

    using Value = std::variant<ReadAloud, MediaPlayback, Selection, CFIUpdate, ExpandedContent, Footnote, Direction, EditOperation,
        SelectionCleared, ToggleBookmark, CheckOperation>;
    Value value;
};

// "copy:", "remove:", ... in declaration order.
std::string_view rawValue(ContentMessage::EditOperation);
std::optional<ContentMessage::EditOperation> ContentMessageEditOperationFromRawValue(std::string_view);
std::vector<ContentMessage::EditOperation> const& allEditOperations();
// The menu title of an operation; hasNote turns "Add Note" into "Note".
std::string localizedTitle(ContentMessage::EditOperation, bool hasNote = false);
