#include "BookContentRouter.h"

void BookContentRouter::present(std::shared_ptr<OsViewController> const& viewController, std::function<void()> completion)
{
    if (auto handler = m_requestHandler.lock())
        return handler->present(viewController, std::move(completion));
    if (completion)
        completion();
}

void BookContentRouter::showTableOfContents(OsURL const& url, std::shared_ptr<BookEntityType const> const& bookEntity)
{
    if (auto handler = m_requestHandler.lock())
        handler->showTableOfContents(url, bookEntity);
}

void BookContentRouter::showFootnote(std::optional<OsURL> const& documentURL, std::optional<std::string> const& html,
    std::optional<std::string> const& title, std::optional<std::string> const& contentType, double zoomScale,
    std::shared_ptr<BookEntityType const> const& bookEntity, std::optional<OsRect> sourceRect)
{
    if (auto handler = m_requestHandler.lock())
        handler->showFootnote(documentURL, html, title, contentType, zoomScale, bookEntity, sourceRect);
}

void BookContentRouter::showExpandedContent(OsURL const& url, std::shared_ptr<BookEntityType const> const& bookEntity)
{
    if (auto handler = m_requestHandler.lock())
        handler->showExpandedContent(url, bookEntity);
}

void BookContentRouter::showModelPreview(std::string const& usdzSource, std::optional<std::string> const& title,
    std::optional<OsURL> const& documentURL, std::optional<OsRect> sourceRect)
{
    if (auto handler = m_requestHandler.lock())
        handler->showModelPreview(usdzSource, title, documentURL, sourceRect);
}

void BookContentRouter::showExpandedImage(std::string const& src, std::optional<std::string> const& title,
    std::shared_ptr<BookEntityType const> const& bookEntity, std::optional<OsRect> sourceRect)
{
    if (auto handler = m_requestHandler.lock())
        handler->showExpandedImage(src, title, bookEntity, sourceRect);
}

void BookContentRouter::showExpandedHTML(std::string const& html, std::optional<std::string> const& title, OsSize size, double zoomScale,
    std::optional<OsURL> const& documentURL, std::shared_ptr<BookEntityType const> const& bookEntity, std::optional<OsRect> sourceRect)
{
    if (auto handler = m_requestHandler.lock())
        handler->showExpandedHTML(html, title, size, zoomScale, documentURL, bookEntity, sourceRect);
}

void BookContentRouter::handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated)
{
    if (auto handler = m_requestHandler.lock())
        handler->handleExternalLoadRequest(externalURL, likelyUserInitiated);
}

void BookContentRouter::handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion)
{
    if (auto handler = m_requestHandler.lock())
        return handler->handleUserRequestForFrameToLoadExternalURL(externalURL, std::move(completion));
    if (completion)
        completion(false);
}

void BookContentRouter::didChangeBookmark(bool added)
{
    if (auto handler = m_requestHandler.lock())
        handler->didChangeBookmark(added);
}

void BookContentRouter::contentViewWillAddBookmark()
{
    if (auto handler = m_requestHandler.lock())
        handler->contentViewWillAddBookmark();
}

void BookContentRouter::contentViewDidShowBookmarkAnimation()
{
    if (auto handler = m_requestHandler.lock())
        handler->contentViewDidShowBookmarkAnimation();
}

void BookContentRouter::presentTranslation(std::string const& text, std::shared_ptr<OsView> const& sourceView, OsRect sourceRect,
    std::function<void()> onClose)
{
    if (auto handler = m_requestHandler.lock())
        handler->presentTranslation(text, sourceView, sourceRect, std::move(onClose));
}
