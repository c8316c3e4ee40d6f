#pragma once

#include "OsDeclView.h"

#include <memory>

class BookReaderPresenter;
class BookReaderViewModel;
class EngagementManager;

// The list of a navigation sheet: the book's contents, its bookmarks or
// its highlights with their notes. Choosing a bookmark or a highlight moves
// the reader there and closes the sheet.
struct TOCLegacyView : OsDeclComponentOf<TOCLegacyView> {
    struct ContentType {
        enum class Kind { tableOfContents, bookmarks, notes };
        Kind kind { Kind::bookmarks };
        std::shared_ptr<EngagementManager> engagementManager;
        static ContentType tableOfContents(std::shared_ptr<EngagementManager> manager) { return { Kind::tableOfContents, std::move(manager) }; }
        static ContentType bookmarks() { return { Kind::bookmarks, nullptr }; }
        static ContentType notes() { return { Kind::notes, nullptr }; }
    };
    std::shared_ptr<BookReaderPresenter> presenter;
    std::shared_ptr<BookReaderViewModel> viewModel;
    ContentType contentType;

    OsDeclView body(OsDeclContext&) const override;
};
