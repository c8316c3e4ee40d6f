#include "REBookReaderModuleHost.h"

#include "OsButton.h"
#include "OsColor.h"
#include "OsFont.h"
#include "OsLabel.h"
#include "OsView.h"

std::shared_ptr<REBookReaderModuleHost> REBookReaderModuleHost::create(REBookDescription book)
{
    return std::shared_ptr<REBookReaderModuleHost>(new REBookReaderModuleHost(std::move(book)));
}

std::optional<OsURL> REBookReaderModuleHost::assetViewControllerURL() const
{
    if (m_book.bookPath.empty())
        return std::nullopt;
    return OsURL::fileURL(m_book.bookPath, true);
}

void REBookReaderModuleHost::viewDidLoad()
{
    view()->setBackgroundColor(OsColor::systemBackgroundColor());
    view()->setAccessibilityIdentifier("REBookReaderModuleHost");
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
    m_closeButton->addAction([weak = weakAs<REBookReaderModuleHost>()](OsButton&) {
        if (auto self = weak.lock())
            self->closeTapped();
    });
    view()->addSubview(m_closeButton);
}

void REBookReaderModuleHost::viewDidLayoutSubviews()
{
    auto bounds = view()->bounds();
    if (m_closeButton)
        m_closeButton->setFrame({ { 16, 24 }, { 100, 44 } });
    if (m_titleLabel)
        m_titleLabel->setFrame({ { 40, bounds.size.height / 2 - 60 }, { bounds.size.width - 80, 90 } });
    if (m_authorLabel)
        m_authorLabel->setFrame({ { 40, bounds.size.height / 2 + 40 }, { bounds.size.width - 80, 30 } });
}

void REBookReaderModuleHost::closeTapped()
{
    if (auto delegate = assetViewControllerDelegate())
        delegate->assetViewControllerWillHideAnimated(*this, true, false, std::nullopt);
}
