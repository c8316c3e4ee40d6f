#pragma once

// The reader's router lives with the reader shell; until the shell provides
// it, the module keeps a router with the same face here: it holds the
// screens' modules and closes the book through the shell.
#if __has_include("../ReaderShell/BookReaderRouter.h")
#include "../ReaderShell/BookAssetPresenter.h"
#include "../ReaderShell/BookReaderRouter.h"
#else

#include "InfoBarModule.h"
#include "OsObject.h"
#include "PLAssetViewController.h"

#include <memory>
#include <optional>

class EndOfBookExperienceController;
class ReadingSettingsModuleFactory;
class SampleHeaderPresenterType;
class SearchModuleFactory;

// The view controller that presents an open book to the shell.
class BookAssetPresenter {
public:
    virtual ~BookAssetPresenter() = default;
    virtual PLAssetViewController& bookAssetViewController() = 0;
    virtual std::shared_ptr<EndOfBookExperienceController> endOfBookExperienceController() const { return nullptr; }
};

class BookReaderRouterType {
public:
    virtual ~BookReaderRouterType() = default;
    virtual void closeBook() = 0;
};

class BookReaderRouter : public OsObject, public BookReaderRouterType {
public:
    static std::shared_ptr<BookReaderRouter> create(std::shared_ptr<InfoBarPresenter> const& infoBarPresenter,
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

    std::shared_ptr<BookAssetPresenter> bookAssetPresenter() const { return m_bookAssetPresenter.lock(); }
    void setBookAssetPresenter(std::weak_ptr<BookAssetPresenter> presenter) { m_bookAssetPresenter = std::move(presenter); }
    std::shared_ptr<InfoBarPresenter> infoBarPresenter() const { return m_infoBarPresenter.lock(); }
    std::shared_ptr<ReadingSettingsModuleFactory> const& readingSettingsModule() const { return m_readingSettingsModule; }
    std::shared_ptr<SearchModuleFactory> const& searchModule() const { return m_searchModule; }
    std::shared_ptr<SampleHeaderPresenterType> const& sampleHeaderModule() const { return m_sampleHeaderModule; }

    // Asks the shell to close the book; nothing once the presenter is gone.
    void closeBook() override
    {
        auto presenter = bookAssetPresenter();
        if (!presenter)
            return;
        auto& assetViewController = presenter->bookAssetViewController();
        if (auto delegate = assetViewController.assetViewControllerDelegate())
            delegate->assetViewControllerWillHideAnimated(assetViewController, true, false, std::nullopt);
    }

    std::string className() const override { return "Folira.BookReaderRouter"; }

private:
    BookReaderRouter() = default;
    std::weak_ptr<BookAssetPresenter> m_bookAssetPresenter;
    std::weak_ptr<InfoBarPresenter> m_infoBarPresenter;
    std::shared_ptr<ReadingSettingsModuleFactory> m_readingSettingsModule;
    std::shared_ptr<SearchModuleFactory> m_searchModule;
    std::shared_ptr<SampleHeaderPresenterType> m_sampleHeaderModule;
};
#endif
