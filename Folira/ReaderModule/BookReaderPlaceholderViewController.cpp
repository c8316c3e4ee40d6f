#include "BookReaderPlaceholderViewController.h"

#include "OsButton.h"
#include "OsColor.h"
#include "OsFont.h"
#include "OsLabel.h"
#include "OsView.h"

std::shared_ptr<BookReaderPlaceholderViewController> BookReaderPlaceholderViewController::create(REBookDescription book)
{
    return std::shared_ptr<BookReaderPlaceholderViewController>(new BookReaderPlaceholderViewController(std::move(book)));
}

REBookReaderModuleFactory BookReaderPlaceholderViewController::moduleFactory()
{
    return [](REBookReaderModuleHost& host) -> std::shared_ptr<REBookReaderModuleViewController> { return create(host.book()); };
}

void BookReaderPlaceholderViewController::requestClose(bool animated)
{
    if (auto delegate = assetViewControllerDelegate())
        delegate->assetViewControllerWillHideAnimated(*this, animated, false, std::nullopt);
}

void BookReaderPlaceholderViewController::didPurchaseWithProductProfile(PLUserPublishingProductProfile const&, std::function<void(bool)> completion)
{
    // Nothing here can be bought.
    if (completion)
        completion(false);
}

OsPublisher<std::optional<HXIntaroAssetViewControllerInfo>> BookReaderPlaceholderViewController::intaroInfoPublisher() const
{
    return OsPublisher<std::optional<HXIntaroAssetViewControllerInfo>>().prepend(
        HXIntaroAssetViewControllerInfo(m_book.assetID, m_book.title, m_book.author, false));
}

void BookReaderPlaceholderViewController::viewDidLoad()
{
    view()->setBackgroundColor(OsColor::systemBackgroundColor());
    m_titleLabel = OsLabel::create(m_book.title);
    m_titleLabel->setFont(OsFont::boldSystemFontOfSize(34));
    m_titleLabel->setTextAlignment(OsTextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setAccessibilityIdentifier("REBookTitle");
    view()->addSubview(m_titleLabel);
    m_authorLabel = OsLabel::create(m_book.author);
    m_authorLabel->setFont(OsFont::systemFontOfSize(20));
    m_authorLabel->setTextAlignment(OsTextAlignment::Center);
    m_authorLabel->setTextColor(OsColor::grayColor());
    m_authorLabel->setAccessibilityIdentifier("REBookAuthor");
    view()->addSubview(m_authorLabel);
    m_closeButton = OsButton::create("Library");
    m_closeButton->setAccessibilityIdentifier("REBookCloseButton");
    m_closeButton->addAction([weak = weakAs<BookReaderPlaceholderViewController>()](OsButton&) {
        if (auto self = weak.lock())
            self->requestClose(true);
    });
    view()->addSubview(m_closeButton);
}

void BookReaderPlaceholderViewController::viewDidLayoutSubviews()
{
    auto bounds = view()->bounds();
    if (m_closeButton)
        m_closeButton->setFrame({ { 16, 24 }, { 100, 44 } });
    if (m_titleLabel)
        m_titleLabel->setFrame({ { 40, bounds.size.height / 2 - 60 }, { bounds.size.width - 80, 90 } });
    if (m_authorLabel)
        m_authorLabel->setFrame({ { 40, bounds.size.height / 2 + 40 }, { bounds.size.width - 80, 30 } });
}
