#pragma once

#include "OsDeclView.h"

#include <functional>
#include <string>

// Which list the bookmarks-and-notes sheet shows.
enum class BookmarkNotesContentType { bookmarks, notes };

// The reader's bookmarks-and-highlights sheet: the book's navigation
// header, a two-segment choice between bookmarks and highlights, and the
// contents host that lists the chosen kind. The chosen segment lives behind
// the binding (the reader view's overlay), so switching it switches the
// list without closing the sheet.
struct BookmarkNotesView : OsDeclComponentOf<BookmarkNotesView> {
    // The book's navigation header for a details text and its accessible
    // form (both the author); the contents host for a content type.
    std::function<OsDeclView(std::function<std::string()> details, std::function<std::string()> accessibleDetails)> header;
    std::function<OsDeclView(BookmarkNotesContentType)> contentsHost;
    // The open book's author, read afresh each time the header asks.
    std::function<std::string()> author;
    OsDeclBinding<BookmarkNotesContentType> contentType;

    OsDeclView body(OsDeclContext&) const override;
};
