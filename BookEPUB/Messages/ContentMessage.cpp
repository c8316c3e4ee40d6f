#include "ContentMessage.h"

#include "BookEPUBLocalizedString.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 11> contentMessageEditOperationRawValues {
    "copy:", "remove:", "selectBookmarkedLink:", "highlightSelection:", "annotateSelection:", "bookmarkSelection:",
    "lookUpSelection:", "searchSelection:", "translateSelection:", "shareSelection:", "endOfBook:",
};
constexpr std::array<char const*, 11> contentMessageEditOperationTitles {
    "Copy", "Remove", "Open Link", "Highlight", "Add Note", "Bookmark", "Look Up", "Search", "Translate", "Share",
    "End of book experience",
};

} // namespace

std::string ContentMessage::ReadAloud::description() const
{
    static constexpr char const* events[] = { "media_source_load", "click", "action" };
    std::string text = std::string("ReadAloud(event: ") + events[static_cast<int>(event)] + ", payload: ";
    if (auto const* url = std::get_if<std::string>(&payload)) {
        text += "url(" + *url + ")";
    } else {
        text += "object(";
        bool first = true;
        for (auto const& [key, value] : std::get<1>(payload)) {
            text += (first ? "" : ", ") + key + ": " + value.value_or("nil");
            first = false;
        }
        text += ")";
    }
    return text + ")";
}

std::string_view rawValue(ContentMessage::EditOperation operation)
{
    return contentMessageEditOperationRawValues[static_cast<size_t>(operation)];
}

std::optional<ContentMessage::EditOperation> ContentMessageEditOperationFromRawValue(std::string_view raw)
{
    for (size_t i = 0; i < contentMessageEditOperationRawValues.size(); ++i)
        if (contentMessageEditOperationRawValues[i] == raw)
            return static_cast<ContentMessage::EditOperation>(i);
    return std::nullopt;
}

std::vector<ContentMessage::EditOperation> const& allEditOperations()
{
    static std::vector<ContentMessage::EditOperation> const all = [] {
        std::vector<ContentMessage::EditOperation> list;
        for (size_t i = 0; i < contentMessageEditOperationRawValues.size(); ++i)
            list.push_back(static_cast<ContentMessage::EditOperation>(i));
        return list;
    }();
    return all;
}

std::string localizedTitle(ContentMessage::EditOperation operation, bool hasNote)
{
    using Op = ContentMessage::EditOperation;
    if (operation == Op::endOfBook)
        return contentMessageEditOperationTitles[static_cast<size_t>(operation)];
    if (operation == Op::annotateSelection && hasNote)
        return bookEPUBLocalizedString("Note");
    return bookEPUBLocalizedString(contentMessageEditOperationTitles[static_cast<size_t>(operation)]);
}
