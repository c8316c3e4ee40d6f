#pragma once

#include "ContentSheets.h"

#include <memory>

class BookReaderPresenter;
class SearchModuleFactory;

// The screens of the reader's content sheets, made from the reader's
// presenter each time a sheet asks: search from the router's search module,
// share from a share module over the view model, and the contents and
// bookmarks-and-notes screens from a contents module of their own. Every
// screen carries the reader's chrome style.
class BookReaderSheetScreens : public ContentSheetContentProviding {
public:
    static std::shared_ptr<BookReaderSheetScreens> create(std::weak_ptr<BookReaderPresenter> presenter, std::shared_ptr<SearchModuleFactory> searchModule);

    OsDeclView searchScreen() override;
    OsDeclView shareScreen() override;
    OsDeclView tableOfContentsScreen() override;
    OsDeclView bookmarkNotesScreen(OsDeclBinding<BookmarkNotesContentType> contentType) override;

private:
    BookReaderSheetScreens() = default;
    OsDeclView styled(OsDeclView) const;
    std::weak_ptr<BookReaderPresenter> m_presenter;
    std::shared_ptr<SearchModuleFactory> m_searchModule;
};
