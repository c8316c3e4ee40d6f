#include "ContentMessageMediator.h"

#include "BEJavascriptProvider.h"
#include "BEWebViewUtilities.h"
#include "ContentLoaderView.h"
#include "ContentMessage.h"
#include "OsAlertController.h"
#include "OsValue.h"
#include "OsWebView.h"

namespace {

template<class Handler> void replaceHandlerIfGiven(std::weak_ptr<Handler>& stored, std::weak_ptr<Handler> const& given)
{
    // An empty weak pointer that never referred to anything means "absent".
    std::weak_ptr<Handler> empty;
    if (given.owner_before(empty) || empty.owner_before(given))
        stored = given;
}

// What a body weighs: its texts and keys plus a little per value. Stops
// counting once past the bound.
size_t contentMessageBodySize(OsValue const& value, size_t bound)
{
    size_t size = 8;
    if (auto const* text = value.ifString())
        return size + text->size();
    if (auto const* list = value.ifArray()) {
        for (auto const& element : *list) {
            size += contentMessageBodySize(element, bound);
            if (size > bound)
                return size;
        }
        return size;
    }
    if (auto const* dictionary = value.ifDictionary()) {
        for (auto const& [key, element] : dictionary->entries()) {
            size += key.size() + contentMessageBodySize(element, bound);
            if (size > bound)
                return size;
        }
    }
    return size;
}

} // namespace

ContentMessageMediator::ContentMessageMediator()
    : m_logger("com.kestrane.Folira", "BookEPUB/ContentMessageMediator")
{
}

ContentMessageMediator::~ContentMessageMediator() = default;

void ContentMessageMediator::updateHandlers(std::weak_ptr<WebContentMessageHandler> webMessageHandler,
    std::weak_ptr<ContentEventHandler> eventHandler, std::weak_ptr<ContentNavigationEventHandler> navigationEventHandler,
    std::weak_ptr<ContentCitationHandler> citationHandler, std::weak_ptr<ContentAlertHandler> alertHandler)
{
    replaceHandlerIfGiven(m_webMessageHandler, webMessageHandler);
    replaceHandlerIfGiven(m_eventHandler, eventHandler);
    replaceHandlerIfGiven(m_navigationEventHandler, navigationEventHandler);
    replaceHandlerIfGiven(m_citationHandler, citationHandler);
    replaceHandlerIfGiven(m_alertHandler, alertHandler);
}

void ContentMessageMediator::install(ContentLoaderView& contentView, DocumentOrdinalProvider documentOrdinal)
{
    if (auto web = contentView.webView())
        install(*web, std::move(documentOrdinal));
}

void ContentMessageMediator::install(OsWebView& webView, DocumentOrdinalProvider documentOrdinal)
{
    if (auto handler = be_uiHandler(webView))
        handler->setDelegate(weak_from_this());
    m_senders[&webView] = std::move(documentOrdinal);
    auto controller = webView.userContentController();
    if (!controller)
        return;
    auto world = BEEngineContentWorld();
    for (auto message : JSMessageAllCases()) {
        std::string name = JSMessageRawValue(message);
        // A view handed back without remove() may still hold the names.
        if (controller->hasScriptMessageHandler(name, world))
            controller->removeScriptMessageHandler(name, world);
        if (auto status = be_addScriptMessageHandler(*controller, shared_from_this(), name, world); !status)
            m_logger.error("Unable to register {}: {}", OsPublic(name), OsPublic(status.error().description()));
    }
}

void ContentMessageMediator::remove(ContentLoaderView* contentView)
{
    if (!contentView)
        return;
    if (auto web = contentView->webView())
        remove(web.get());
}

void ContentMessageMediator::remove(OsWebView* webView)
{
    if (!webView)
        return;
    if (auto handler = be_uiHandler(*webView))
        handler->setDelegate({});
    m_senders.erase(webView);
    if (auto controller = webView->userContentController()) {
        for (auto message : JSMessageAllCases())
            controller->removeScriptMessageHandler(JSMessageRawValue(message), BEEngineContentWorld());
    }
}

void ContentMessageMediator::userContentControllerDidReceiveScriptMessage(std::weak_ptr<OsWebView> webView, OsWebScriptMessage const& message)
{
    auto sender = webView.lock();
    deliver(sender.get(), message);
}

void ContentMessageMediator::deliver(OsWebView* sender, OsWebScriptMessage const& scriptMessage)
{
    auto name = JSMessageFromRawValue(scriptMessage.name);
    if (!name) {
        m_logger.error("Unknown message name: {}", OsPrivate(scriptMessage.name));
        return;
    }
    // Only the engine's own scripts may speak to the reader.
    if (!(scriptMessage.world == BEEngineContentWorld())) {
        m_logger.error("Message from outside the engine's script world: {}", OsPrivate(scriptMessage.name));
        return;
    }
    if (contentMessageBodySize(scriptMessage.body, maximumBodySize) > maximumBodySize) {
        m_logger.error("Malformed payload for: {} - {}", OsPrivate(scriptMessage.name), OsPrivate(std::string("<oversized body>")));
        return;
    }
    auto decoded = ContentMessage::decode(*name, scriptMessage.body);
    auto* message = std::get_if<ContentMessage>(&decoded);
    if (!message) {
        m_logger.error("Malformed payload for: {} - {}", OsPrivate(scriptMessage.name), OsPrivate(ContentMessageBodyText(scriptMessage.body)));
        return;
    }
    // The document is that of the view which posted; a page cannot name
    // another one.
    std::optional<int64_t> senderOrdinal;
    if (auto found = sender ? m_senders.find(sender) : m_senders.end(); found != m_senders.end() && found->second)
        senderOrdinal = found->second();
    if (auto* selection = std::get_if<ContentMessage::Selection>(&message->value)) {
        if (!senderOrdinal) {
            m_logger.error("Selection from a view without a document: {}", OsPrivate(scriptMessage.name));
            return;
        }
        selection->ordinal = *senderOrdinal;
    }
    if (auto handler = m_webMessageHandler.lock())
        handler->content(*this, *message);
}

bool ContentMessageMediator::handleInternalLoadRequest(OsURL const& url)
{
    auto handler = m_navigationEventHandler.lock();
    return handler ? handler->handleInternalLoadRequest(url) : false;
}

void ContentMessageMediator::handleInternalLoadRequestForNewWindow(OsURL const& url)
{
    if (auto handler = m_navigationEventHandler.lock())
        handler->handleInternalLoadRequestForNewWindow(url);
}

void ContentMessageMediator::handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated)
{
    if (auto handler = m_navigationEventHandler.lock())
        handler->handleExternalLoadRequest(externalURL, likelyUserInitiated);
}

void ContentMessageMediator::handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion)
{
    if (auto handler = m_navigationEventHandler.lock()) {
        handler->handleUserRequestForFrameToLoadExternalURL(externalURL, std::move(completion));
        return;
    }
    if (completion)
        completion(false);
}

bool ContentMessageMediator::handleTextInteractionGestureRecognizer(OsGestureRecognizer& recognizer, OsTouch const& touch, OsWebView& webView)
{
    auto handler = m_eventHandler.lock();
    return handler ? handler->content(this, recognizer, touch, webView) : true;
}

void ContentMessageMediator::handleTextInteractionDidEnd(int64_t documentOrdinal)
{
    if (auto handler = m_eventHandler.lock())
        handler->contentHandleTextInteractionDidEnd(this, documentOrdinal);
}

void ContentMessageMediator::handleTextInteractionDidFailOrCancel(int64_t documentOrdinal)
{
    if (auto handler = m_eventHandler.lock())
        handler->contentHandleTextInteractionDidFailOrCancel(this, documentOrdinal);
}

void ContentMessageMediator::handleTextInteractionDidUpdate(int64_t documentOrdinal, OsPoint point, OsWebView& webView)
{
    if (auto handler = m_eventHandler.lock())
        handler->contentHandleTextInteractionDidUpdate(this, documentOrdinal, point, webView);
}

void ContentMessageMediator::handleTextInteractionDidSetIgnorePageTurn(bool ignore)
{
    if (auto handler = m_eventHandler.lock())
        handler->contentHandleTextInteractionDidSetIgnorePageTurn(this, ignore);
}

void ContentMessageMediator::failedToLoadWithError(std::optional<OsError> const& error, std::function<void()> retryAction)
{
    if (auto handler = m_eventHandler.lock())
        handler->content(this, error, std::move(retryAction));
}

bool ContentMessageMediator::presentAlertController(BEUIHandler&, std::shared_ptr<OsAlertController> const& alert)
{
    // Without a handler the panel is not shown, and the UI handler answers
    // the page at once (dismissed, or declined) so its script goes on.
    auto handler = m_alertHandler.lock();
    if (!handler)
        return false;
    handler->content(*this, alert, nullptr);
    return true;
}

void ContentMessageMediator::didNotHandleTapAsClickAtPoint(BEUIHandler&, OsWebView& webView, OsPoint point)
{
    if (auto handler = m_eventHandler.lock())
        handler->content(this, ContentEventHandler::ViewRelativePoint { webView.sharedAs<OsView>(), point }, true, OsTouchType::Direct);
}

std::optional<std::string> ContentMessageMediator::citationForText(BEUIHandler&, std::string const& text, OsWebView& webView)
{
    if (auto handler = m_citationHandler.lock())
        return handler->content(*this, text);
    m_logger.error("No CitationHandler -- unable to determine citationForText {} in webView {}", OsPrivate(text), OsPrivate(webView.identifier()));
    return std::string();
}

std::optional<std::vector<BEDragItem>> ContentMessageMediator::adjustedItemsWithCitation(std::vector<BEDragItem> const& items,
    std::string const& excerpt)
{
    if (auto handler = m_citationHandler.lock())
        return handler->adjustedItemProviders(items, excerpt);
    m_logger.error("No CitationHandler -- unable to determine itemProviders with excerpt string {}", OsPrivate(excerpt));
    return std::vector<BEDragItem> {};
}

void ContentMessageMediator::buildMenu(std::vector<OsWebContextMenuItem>& items, OsWebView& webView, OsPoint point)
{
    if (auto handler = m_eventHandler.lock())
        handler->buildMenu(items, webView, point);
}

void ContentMessageMediator::webViewDidEnterFullscreen(OsWebView&)
{
    m_exitAnnounced = false;
    if (auto handler = m_eventHandler.lock())
        handler->contentDidEnterFullscreen();
}

void ContentMessageMediator::webViewFullscreenMayReturnToInline(OsWebView&)
{
    m_exitAnnounced = true;
    if (auto handler = m_eventHandler.lock())
        handler->contentWillExitFullscreen();
}

void ContentMessageMediator::webViewDidExitFullscreen(OsWebView& webView)
{
    // The web engine here reports only the end of fullscreen; the coming
    // exit is announced first when nothing announced it.
    if (!m_exitAnnounced)
        webViewFullscreenMayReturnToInline(webView);
    m_exitAnnounced = false;
    if (auto handler = m_eventHandler.lock())
        handler->contentDidExitFullscreen();
}
