#pragma once

#include "REBookReaderModuleHost.h"

class OsButton;
class OsLabel;

// The reader module the host embeds until the book's own reader is
// assembled: the book's title and author and a control that closes it.
class BookReaderPlaceholderViewController : public REBookReaderModuleViewController {
public:
    static std::shared_ptr<BookReaderPlaceholderViewController> create(REBookDescription);
    // The factory the EPUB plug-in gives its hosts.
    static REBookReaderModuleFactory moduleFactory();

    std::shared_ptr<OsViewController> assetViewControllerViewController() override { return sharedAs<OsViewController>(); }
    std::string assetViewControllerAssetID() const override { return m_book.assetID; }
    std::string assetViewControllerDisplayTitle() const override { return m_book.title; }

    void open(bool) override { }
    void openToLocation(std::shared_ptr<RDLocation> const&, bool) override { }
    void jumpToBeginningAnimated(bool) override { }
    void assetViewControllerUpdateToolbars() override { }
    void assetViewControllerUpdateCloseStateTypeIfNeeded() override { }
    void assetViewControllerUpdateToolbarsForOpenAnimation() override { }
    void assetViewControllerUpdateToolbarsAfterOpenAnimation() override { }
    void saveStateClosingSuspending(bool, bool) override { }
    void requestClose(bool animated) override;
    void didPurchaseWithProductProfile(PLUserPublishingProductProfile const&, std::function<void(bool)> completion) override;
    void setUpSellData(std::optional<OsValue> data) override { m_upSellData = std::move(data); }
    std::optional<OsValue> upSellData() const override { return m_upSellData; }
    void forceRepagination() override { }
    OsPublisher<std::optional<HXIntaroAssetViewControllerInfo>> intaroInfoPublisher() const override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    std::string className() const override { return "BookReaderPlaceholderViewController"; }

private:
    explicit BookReaderPlaceholderViewController(REBookDescription book) : m_book(std::move(book)) { }

    REBookDescription m_book;
    std::optional<OsValue> m_upSellData;
    std::shared_ptr<OsLabel> m_titleLabel;
    std::shared_ptr<OsLabel> m_authorLabel;
    std::shared_ptr<OsButton> m_closeButton;
};
