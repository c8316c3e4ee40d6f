#include "ContentViewerRequests.h"

void ContentViewerRequestForwarding::presentAlertController(ContentViewerRequestHandling* handler,
    std::shared_ptr<OsAlertController> const& alert, std::function<void()> completion)
{
    if (handler)
        return handler->presentAlertController(alert, std::move(completion));
    if (completion)
        completion();
}

void ContentViewerRequestForwarding::handleTableOfContentsRequest(ContentViewerRequestHandling* handler, OsURL const& url)
{
    if (handler)
        handler->handleTableOfContentsRequest(url);
}

bool ContentViewerRequestForwarding::handleInternalLoadRequest(ContentViewerRequestHandling* handler, OsURL const& url)
{
    return handler && handler->handleInternalLoadRequest(url);
}

void ContentViewerRequestForwarding::handleExternalLoadRequest(ContentViewerRequestHandling* handler, OsURL const& url, bool likelyUserInitiated)
{
    if (handler)
        handler->handleExternalLoadRequest(url, likelyUserInitiated);
}

void ContentViewerRequestForwarding::handleUserRequestForFrameToLoadExternalURL(ContentViewerRequestHandling* handler, OsURL const& url,
    std::function<void(bool)> completion)
{
    if (handler)
        return handler->handleUserRequestForFrameToLoadExternalURL(url, std::move(completion));
    if (completion)
        completion(false);
}
