#pragma once

#include "OsObject.h"

#include <memory>

class BookAssetPresenter;
class InfoBarPresenter;
class OsViewController;
class ReadingSettingsModuleFactory;
class SampleHeaderPresenterType;
class SearchModuleFactory;

class BookReaderRouterType {
public:
    virtual ~BookReaderRouterType() = default;
    virtual void closeBook() = 0;
};

// The routes of one open reader: the screens it opens (their module
// factories and presenters) and the way back to the shell. Its only route of
// its own closes the book. Main thread only.
class BookReaderRouter : public OsObject, public BookReaderRouterType {
public:
    // The info-bar presenter is not owned: the reader module keeps it.
    static std::shared_ptr<BookReaderRouter> create(std::shared_ptr<InfoBarPresenter> const& infoBarPresenter,
        std::shared_ptr<ReadingSettingsModuleFactory> readingSettingsModule, std::shared_ptr<SearchModuleFactory> searchModule,
        std::shared_ptr<SampleHeaderPresenterType> sampleHeaderModule);

    std::shared_ptr<BookAssetPresenter> bookAssetPresenter() const { return m_bookAssetPresenter.lock(); }
    void setBookAssetPresenter(std::weak_ptr<BookAssetPresenter> presenter) { m_bookAssetPresenter = std::move(presenter); }
    std::shared_ptr<InfoBarPresenter> infoBarPresenter() const { return m_infoBarPresenter.lock(); }
    std::shared_ptr<ReadingSettingsModuleFactory> const& readingSettingsModule() const { return m_readingSettingsModule; }
    std::shared_ptr<SearchModuleFactory> const& searchModule() const { return m_searchModule; }
    // Empty for a book that shows no sample header.
    std::shared_ptr<SampleHeaderPresenterType> const& sampleHeaderModule() const { return m_sampleHeaderModule; }
    std::shared_ptr<OsViewController> presentingViewController() const { return m_presentingViewController.lock(); }
    void setPresentingViewController(std::weak_ptr<OsViewController> controller) { m_presentingViewController = std::move(controller); }

    // Records the closing milestone, then asks the shell to close the book.
    // Nothing happens once the presenter is gone.
    void closeBook() override;

    std::string className() const override { return "Folira.BookReaderRouter"; }

private:
    BookReaderRouter() = default;

    std::weak_ptr<BookAssetPresenter> m_bookAssetPresenter;
    std::weak_ptr<InfoBarPresenter> m_infoBarPresenter;
    std::shared_ptr<ReadingSettingsModuleFactory> m_readingSettingsModule;
    std::shared_ptr<SearchModuleFactory> m_searchModule;
    std::shared_ptr<SampleHeaderPresenterType> m_sampleHeaderModule;
    std::weak_ptr<OsViewController> m_presentingViewController;
};
