#include "ExpandedContentPresenter.h"

#include "BookEntityType.h"
#include "OsAlertController.h"

std::shared_ptr<ExpandedContentRouter> ExpandedContentRouter::create(std::weak_ptr<ExpandedContentEventHandling> eventHandler)
{
    return std::shared_ptr<ExpandedContentRouter>(new ExpandedContentRouter(std::move(eventHandler)));
}

void ExpandedContentRouter::presentAlertController(std::shared_ptr<OsAlertController> const& alert, std::function<void()> completion)
{
    ContentViewerRequestForwarding::presentAlertController(m_eventHandler.lock().get(), alert, std::move(completion));
}

void ExpandedContentRouter::handleTableOfContentsRequest(OsURL const& url)
{
    ContentViewerRequestForwarding::handleTableOfContentsRequest(m_eventHandler.lock().get(), url);
}

bool ExpandedContentRouter::handleInternalLoadRequest(OsURL const& url)
{
    return ContentViewerRequestForwarding::handleInternalLoadRequest(m_eventHandler.lock().get(), url);
}

void ExpandedContentRouter::handleExternalLoadRequest(OsURL const& url, bool likelyUserInitiated)
{
    ContentViewerRequestForwarding::handleExternalLoadRequest(m_eventHandler.lock().get(), url, likelyUserInitiated);
}

void ExpandedContentRouter::handleUserRequestForFrameToLoadExternalURL(OsURL const& url, std::function<void(bool)> completion)
{
    ContentViewerRequestForwarding::handleUserRequestForFrameToLoadExternalURL(m_eventHandler.lock().get(), url, std::move(completion));
}

std::shared_ptr<ExpandedContentPresenter> ExpandedContentPresenter::create(std::shared_ptr<BookEntityType const> bookEntity,
    std::shared_ptr<ExpandedContentRouting> router)
{
    return std::shared_ptr<ExpandedContentPresenter>(new ExpandedContentPresenter(std::move(bookEntity), std::move(router)));
}

void ExpandedContentPresenter::expandedContentViewControllerHandleUserRequestForFrameToLoadExternalURL(std::shared_ptr<OsViewController> const&,
    OsURL const& url, std::function<void(bool)> completion)
{
    if (m_router)
        return m_router->handleUserRequestForFrameToLoadExternalURL(url, std::move(completion));
    if (completion)
        completion(false);
}

void ExpandedContentPresenter::expandedContentViewControllerHandleExternalLoadRequest(std::shared_ptr<OsViewController> const&, OsURL const& url,
    bool likelyUserInitiated)
{
    if (m_router)
        m_router->handleExternalLoadRequest(url, likelyUserInitiated);
}

bool ExpandedContentPresenter::expandedContentViewControllerHandleInternalLoadRequest(std::shared_ptr<OsViewController> const&, OsURL const& url)
{
    if (m_bookEntity && m_bookEntity->urlReferencesTableOfContents(url)) {
        if (m_router)
            m_router->handleTableOfContentsRequest(url);
        return false;
    }
    return m_router && m_router->handleInternalLoadRequest(url);
}

void ExpandedContentPresenter::expandedContentViewControllerHandleInternalLoadRequestForNewWindow(std::shared_ptr<OsViewController> const& viewer,
    OsURL const& url)
{
    (void)expandedContentViewControllerHandleInternalLoadRequest(viewer, url);
}

void ExpandedContentPresenter::expandedContentViewControllerPresentAlertController(std::shared_ptr<OsViewController> const&,
    std::shared_ptr<OsAlertController> const& alert, std::function<void()> completion)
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
