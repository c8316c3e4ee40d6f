#pragma once

#include "BEUIHandler.h"
#include "ContentMessageHandlers.h"
#include "OsLog.h"
#include "OsUserContentController.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class ContentLoaderView;

// Routes the content scripts' messages and the web views' UI events of every
// loader of one open book to the content module's handlers. Handlers are held
// weakly; a missing handler gets the fixed answer of each call.
//
// The engine's page scripts and these handlers share one isolated script
// world, so a book's own scripts cannot post to them; a message names the
// document of the view that posted it, never one the page claims. Main
// thread only.
class ContentMessageMediator : public OsScriptMessageHandler,
                               public BEUIHandlerDelegate,
                               public std::enable_shared_from_this<ContentMessageMediator> {
public:
    // What a loader tells the mediator of the view it installs it on: the
    // ordinal of the document the view shows now (none while it shows none).
    using DocumentOrdinalProvider = std::function<std::optional<int64_t>()>;

    // Bodies above this size (texts, keys and numbers summed) are refused
    // before decoding.
    static constexpr size_t maximumBodySize = 4 * 1024 * 1024;

    ContentMessageMediator();
    ~ContentMessageMediator() override;

    // Each handler given replaces the stored one; an absent one leaves it.
    void updateHandlers(std::weak_ptr<WebContentMessageHandler> webMessageHandler, std::weak_ptr<ContentEventHandler> eventHandler,
        std::weak_ptr<ContentNavigationEventHandler> navigationEventHandler, std::weak_ptr<ContentCitationHandler> citationHandler,
        std::weak_ptr<ContentAlertHandler> alertHandler);

    std::shared_ptr<WebContentMessageHandler> webMessageHandler() const { return m_webMessageHandler.lock(); }
    std::shared_ptr<ContentEventHandler> eventHandler() const { return m_eventHandler.lock(); }
    std::shared_ptr<ContentNavigationEventHandler> navigationEventHandler() const { return m_navigationEventHandler.lock(); }
    std::shared_ptr<ContentCitationHandler> citationHandler() const { return m_citationHandler.lock(); }
    std::shared_ptr<ContentAlertHandler> alertHandler() const { return m_alertHandler.lock(); }

    // Becomes the view's UI-handler delegate and registers the eleven message
    // names in the engine's world (weakly held). Nothing for a view that is
    // not a web view.
    void install(ContentLoaderView&, DocumentOrdinalProvider documentOrdinal);
    void install(OsWebView&, DocumentOrdinalProvider documentOrdinal);
    // Undoes install: the UI handler loses its delegate, the names go.
    void remove(ContentLoaderView*);
    void remove(OsWebView*);

    void userContentControllerDidReceiveScriptMessage(std::weak_ptr<OsWebView> webView, OsWebScriptMessage const&) override;

    // Calls of the content loaders.
    bool handleInternalLoadRequest(OsURL const&);
    void handleInternalLoadRequestForNewWindow(OsURL const&);
    void handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated);
    void handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion);
    bool handleTextInteractionGestureRecognizer(OsGestureRecognizer&, OsTouch const& shouldReceive, OsWebView&);
    void handleTextInteractionDidEnd(int64_t documentOrdinal);
    void handleTextInteractionDidFailOrCancel(int64_t documentOrdinal);
    void handleTextInteractionDidUpdate(int64_t documentOrdinal, OsPoint, OsWebView&);
    void handleTextInteractionDidSetIgnorePageTurn(bool);
    void failedToLoadWithError(std::optional<OsError> const&, std::function<void()> retryAction);

    // The web views' UI handler.
    bool presentAlertController(BEUIHandler&, std::shared_ptr<OsAlertController> const&) override;
    void didNotHandleTapAsClickAtPoint(BEUIHandler&, OsWebView&, OsPoint) override;
    std::optional<std::string> citationForText(BEUIHandler&, std::string const&, OsWebView&) override;
    std::optional<std::vector<BEDragItem>> adjustedItemsWithCitation(std::vector<BEDragItem> const&, std::string const& excerpt) override;
    void buildMenu(std::vector<OsWebContextMenuItem>&, OsWebView&, OsPoint) override;
    void webViewDidEnterFullscreen(OsWebView&) override;
    void webViewFullscreenMayReturnToInline(OsWebView&);
    void webViewDidExitFullscreen(OsWebView&) override;

private:
    void deliver(OsWebView* sender, OsWebScriptMessage const&);

    OsLog m_logger;
    std::weak_ptr<WebContentMessageHandler> m_webMessageHandler;
    std::weak_ptr<ContentEventHandler> m_eventHandler;
    std::weak_ptr<ContentNavigationEventHandler> m_navigationEventHandler;
    std::weak_ptr<ContentCitationHandler> m_citationHandler;
    std::weak_ptr<ContentAlertHandler> m_alertHandler;
    // The views installed on, by identity, with what tells their document.
    std::map<OsWebView const*, DocumentOrdinalProvider> m_senders;
    bool m_exitAnnounced { false };
};
