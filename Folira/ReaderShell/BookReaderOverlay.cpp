#include "BookReaderOverlay.h"

std::string descriptionOf(BookmarkNotesContentType type)
{
    return type == BookmarkNotesContentType::notes ? "notes" : "bookmarks";
}

std::string BookReaderOverlay::Sheet::description() const
{
    struct Describe {
        std::string operator()(BookmarkNotes const& notes) const { return "bookmarkNotes(contentType: " + descriptionOf(notes.contentType) + ")"; }
        std::string operator()(Search const&) const { return "search"; }
        std::string operator()(Share const&) const { return "share"; }
        std::string operator()(TOC const&) const { return "toc"; }
    };
    return std::visit(Describe {}, kind);
}

std::string BookReaderOverlay::description() const
{
    if (auto sheet = std::get_if<Sheet>(&value))
        return "sheet(" + sheet->description() + ")";
    return "readingSettings";
}

std::string descriptionOf(std::optional<BookReaderOverlay> const& overlay)
{
    return overlay ? overlay->description() : "nil";
}
