#pragma once

#include "BookReaderOverlay.h"
#include "OsDeclView.h"

#include <memory>

class BookReaderPresenter;
class BookReaderViewModel;

// The reader's bookmarks-and-highlights sheet: the book's navigation
// header, a two-segment choice between bookmarks and highlights, and the
// contents host that lists the chosen kind. The chosen segment lives behind
// the binding (the reader view's overlay), so switching it switches the
// list without closing the sheet. The reader's ChromeStyle must be in the
// environment.
struct BookmarkNotesView : OsDeclComponentOf<BookmarkNotesView> {
    std::shared_ptr<BookReaderPresenter> presenter;
    std::shared_ptr<BookReaderViewModel> viewModel;
    OsDeclBinding<BookmarkNotesContentType> contentType;

    static std::shared_ptr<BookmarkNotesView> create(std::shared_ptr<BookReaderPresenter> presenter,
        std::shared_ptr<BookReaderViewModel> viewModel, OsDeclBinding<BookmarkNotesContentType> contentType);
    OsDeclView body(OsDeclContext&) const override;
};
