#include "FootnotePresenter.h"

#include "BookEntityType.h"
#include "OsAlertController.h"

std::shared_ptr<FootnoteRouter> FootnoteRouter::create(std::weak_ptr<FootnoteEventHandling> eventHandler)
{
    return std::shared_ptr<FootnoteRouter>(new FootnoteRouter(std::move(eventHandler)));
}

void FootnoteRouter::presentAlertController(std::shared_ptr<OsAlertController> const& alert, std::function<void()> completion)
{
    ContentViewerRequestForwarding::presentAlertController(m_eventHandler.lock().get(), alert, std::move(completion));
}

void FootnoteRouter::handleTableOfContentsRequest(OsURL const& url)
{
    ContentViewerRequestForwarding::handleTableOfContentsRequest(m_eventHandler.lock().get(), url);
}

bool FootnoteRouter::handleInternalLoadRequest(OsURL const& url)
{
    return ContentViewerRequestForwarding::handleInternalLoadRequest(m_eventHandler.lock().get(), url);
}

void FootnoteRouter::handleExternalLoadRequest(OsURL const& url, bool likelyUserInitiated)
{
    ContentViewerRequestForwarding::handleExternalLoadRequest(m_eventHandler.lock().get(), url, likelyUserInitiated);
}

void FootnoteRouter::handleUserRequestForFrameToLoadExternalURL(OsURL const& url, std::function<void(bool)> completion)
{
    ContentViewerRequestForwarding::handleUserRequestForFrameToLoadExternalURL(m_eventHandler.lock().get(), url, std::move(completion));
}

void FootnoteRouter::footnoteViewDidFinishLoad(std::shared_ptr<OsViewController> const& viewer)
{
    if (auto handler = m_eventHandler.lock())
        handler->footnoteViewDidFinishLoad(viewer);
}

void FootnoteRouter::footnoteViewDidDisappear(std::shared_ptr<OsViewController> const& viewer)
{
    if (auto handler = m_eventHandler.lock())
        handler->footnoteViewDidDisappear(viewer);
}

std::shared_ptr<FootnotePresenter> FootnotePresenter::create(std::shared_ptr<BookEntityType const> bookEntity, std::shared_ptr<FootnoteRouting> router)
{
    return std::shared_ptr<FootnotePresenter>(new FootnotePresenter(std::move(bookEntity), std::move(router)));
}

void FootnotePresenter::footnoteViewControllerHandleUserRequestForFrameToLoadExternalURL(std::shared_ptr<OsViewController> const&,
    OsURL const& url, std::function<void(bool)> completion)
{
    if (m_router)
        return m_router->handleUserRequestForFrameToLoadExternalURL(url, std::move(completion));
    if (completion)
        completion(false);
}

void FootnotePresenter::footnoteViewControllerHandleExternalLoadRequest(std::shared_ptr<OsViewController> const&, OsURL const& url,
    bool likelyUserInitiated)
{
    if (m_router)
        m_router->handleExternalLoadRequest(url, likelyUserInitiated);
}

bool FootnotePresenter::footnoteViewControllerHandleInternalLoadRequest(std::shared_ptr<OsViewController> const&, OsURL const& url)
{
    if (m_bookEntity && m_bookEntity->urlReferencesTableOfContents(url)) {
        if (m_router)
            m_router->handleTableOfContentsRequest(url);
        return false;
    }
    return m_router && m_router->handleInternalLoadRequest(url);
}

void FootnotePresenter::footnoteViewControllerHandleInternalLoadRequestForNewWindow(std::shared_ptr<OsViewController> const& viewer, OsURL const& url)
{
    (void)footnoteViewControllerHandleInternalLoadRequest(viewer, url);
}

void FootnotePresenter::footnoteViewControllerPresent(std::shared_ptr<OsViewController> const&, std::shared_ptr<OsAlertController> const& alert,
    std::function<void()> completion)
{
    if (!m_router) {
        if (completion)
            completion();
        return;
    }
    if (alert && m_bookEntity)
        alert->setTitle(m_bookEntity->title());
    m_router->presentAlertController(alert, std::move(completion));
}

void FootnotePresenter::footnoteViewDidFinishLoad(std::shared_ptr<OsViewController> const& viewer)
{
    if (m_router)
        m_router->footnoteViewDidFinishLoad(viewer);
}

void FootnotePresenter::footnoteViewDidDisappear(std::shared_ptr<OsViewController> const& viewer)
{
    if (m_router)
        m_router->footnoteViewDidDisappear(viewer);
}
