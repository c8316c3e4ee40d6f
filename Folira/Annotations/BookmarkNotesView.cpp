#include "BookmarkNotesView.h"

#include "BookEntity.h"
#include "BookNavigationHeaderView.h"
#include "BookProviding.h"
#include "BookReaderPresenter.h"
#include "OsBundle.h"
#include "TOCLegacyView.h"

namespace BookmarkNotesViewDetail {

std::string segmentTitle(std::string const& key)
{
    return OsBundle::mainBundle()->localizedString(key, "", "");
}

char const* tag(BookmarkNotesContentType type)
{
    return type == BookmarkNotesContentType::notes ? "notes" : "bookmarks";
}

}

std::shared_ptr<BookmarkNotesView> BookmarkNotesView::create(std::shared_ptr<BookReaderPresenter> presenter,
    std::shared_ptr<BookReaderViewModel> viewModel, OsDeclBinding<BookmarkNotesContentType> contentType)
{
    auto view = std::make_shared<BookmarkNotesView>();
    view->presenter = std::move(presenter);
    view->viewModel = std::move(viewModel);
    view->contentType = std::move(contentType);
    return view;
}

OsDeclView BookmarkNotesView::body(OsDeclContext&) const
{
    using namespace BookmarkNotesViewDetail;
    // The open book's author, read afresh each time the header asks.
    auto readerPresenter = presenter;
    auto author = [readerPresenter] {
        auto books = readerPresenter ? readerPresenter->bookProviderService() : nullptr;
        auto book = books ? books->bookEntity() : nullptr;
        return book ? book->author() : std::string();
    };
    BookNavigationHeaderView header(presenter, viewModel, author, author, false);

    auto binding = contentType;
    OsDeclBinding<std::string> selection {
        [binding] { return std::string(tag(binding ? binding.value() : BookmarkNotesContentType::bookmarks)); },
        [binding](std::string value) {
            if (binding)
                binding.set(value == "notes" ? BookmarkNotesContentType::notes : BookmarkNotesContentType::bookmarks);
        },
    };
    auto picker = OsDeclPicker({}, selection, { { "bookmarks", segmentTitle("Bookmarks") }, { "notes", segmentTitle("Highlights") } })
                      .accessibilityIdentifier("Bookmarks and Highlights")
                      .padding(OsDeclEdgeHorizontal, 24)
                      .padding(OsDeclEdgeBottom, 4);
    bool notes = binding && binding.value() == BookmarkNotesContentType::notes;
    TOCLegacyView host;
    host.presenter = presenter;
    host.viewModel = viewModel;
    host.contentType = notes ? TOCLegacyView::ContentType::notes() : TOCLegacyView::ContentType::bookmarks();
    auto list = OsDeclHStack({ OsDeclMake<TOCLegacyView>(std::move(host)).clipped() }, OsDeclVerticalAlignment::Top).padding(OsDeclEdgeBottom, 4);
    return OsDeclVStack({ OsDeclMake<BookNavigationHeaderView>(std::move(header)).padding(OsDeclEdgeTop, 24).padding(OsDeclEdgeBottom, 12), picker, list },
        OsDeclHorizontalAlignment::Leading)
        .background(OsDeclMaterial::Regular)
        .ignoresSafeArea();
}
