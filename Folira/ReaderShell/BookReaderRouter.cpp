#include "BookReaderRouter.h"

#include "BookAssetPresenter.h"
#include "EndOfBookExperienceController.h"
#include "InfoBarModule.h"
#include "PLAssetViewController.h"

std::shared_ptr<BookReaderRouter> BookReaderRouter::create(std::shared_ptr<InfoBarPresenter> const& infoBarPresenter,
    std::shared_ptr<ReadingSettingsModuleFactory> readingSettingsModule, std::shared_ptr<SearchModuleFactory> searchModule,
    std::shared_ptr<SampleHeaderPresenterType> sampleHeaderModule)
{
    auto router = std::shared_ptr<BookReaderRouter>(new BookReaderRouter);
    router->m_infoBarPresenter = infoBarPresenter;
    router->m_readingSettingsModule = std::move(readingSettingsModule);
    router->m_searchModule = std::move(searchModule);
    router->m_sampleHeaderModule = std::move(sampleHeaderModule);
    return router;
}

void BookReaderRouter::closeBook()
{
    auto presenter = bookAssetPresenter();
    if (!presenter)
        return;
    if (auto endOfBook = presenter->endOfBookExperienceController())
        endOfBook->recordBookClosing();
    auto& assetViewController = presenter->bookAssetViewController();
    // The shell's answer changes nothing here: the close has been asked for.
    if (auto delegate = assetViewController.assetViewControllerDelegate())
        delegate->assetViewControllerWillHideAnimated(assetViewController, true, false, std::nullopt);
}
