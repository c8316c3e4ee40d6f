#include "BookReaderSheetScreens.h"

#include "BookReaderPresenter.h"
#include "BookReaderViewModel.h"
#include "ChromeStyle.h"
#include "OsLog.h"
#include "SearchModuleFactory.h"
#include "ShareModuleFactory.h"
#include "ShareView.h"

namespace {
OsLog const& sheetLog()
{
    static OsLog log("com.kestrane.Folira", "Folira/BookReaderView");
    return log;
}
}

std::shared_ptr<BookReaderSheetScreens> BookReaderSheetScreens::create(std::weak_ptr<BookReaderPresenter> presenter,
    std::shared_ptr<SearchModuleFactory> searchModule)
{
    auto screens = std::shared_ptr<BookReaderSheetScreens>(new BookReaderSheetScreens);
    screens->m_presenter = std::move(presenter);
    screens->m_searchModule = std::move(searchModule);
    return screens;
}

OsDeclView BookReaderSheetScreens::styled(OsDeclView screen) const
{
    auto presenter = m_presenter.lock();
    auto model = presenter ? presenter->viewModel() : nullptr;
    return model ? screen.environmentObject(model->chromeStyle()) : screen;
}

OsDeclView BookReaderSheetScreens::searchScreen()
{
    // The search screen is the reader navigation's; until it is built the
    // sheet stays empty and says so.
    sheetLog().error("the reader has no search screen for its search sheet");
    return OsDeclEmpty();
}

OsDeclView BookReaderSheetScreens::shareScreen()
{
    auto presenter = m_presenter.lock();
    auto model = presenter ? presenter->viewModel() : nullptr;
    if (!model)
        return OsDeclEmpty();
    auto factory = ShareModuleFactory::create(model);
    ShareView view;
    view.viewModel = factory->viewModel();
    return styled(OsDeclMake<ShareView>(std::move(view)));
}

OsDeclView BookReaderSheetScreens::tableOfContentsScreen()
{
    // The contents screen needs the reader navigation's header and list.
    sheetLog().error("the reader has no contents screen for its contents sheet");
    return OsDeclEmpty();
}

OsDeclView BookReaderSheetScreens::bookmarkNotesScreen(OsDeclBinding<BookmarkNotesContentType> contentType)
{
    (void)contentType;
    sheetLog().error("the reader has no bookmarks screen for its bookmarks sheet");
    return OsDeclEmpty();
}
