#include "BEUIHandler.h"

#include "BEURLHandlerAssetInfo.h"
#include "BookEPUBBundle.h"
#include "BookEPUBLog.h"
#include "OsAlertAction.h"
#include "OsAlertController.h"
#include "OsClock.h"
#include "OsURL.h"
#include "OsWebView.h"

namespace {

std::string uiHandlerLocalized(char const* key)
{
    auto bundle = BookEPUBBundle();
    return bundle ? bundle->localizedString(key, key, "BookEPUB") : std::string(key);
}

} // namespace

bool BEBlockCallThrottler::runBlockThrottled(std::function<void(std::function<void()> done)> const& block)
{
    double now = OsToSeconds(OsClock::now().time_since_epoch());
    if (*m_running || now - *m_lastEnd < quietSeconds)
        return false;
    *m_running = true;
    auto once = std::make_shared<bool>(false);
    block([running = m_running, lastEnd = m_lastEnd, once] {
        if (std::exchange(*once, true))
            return;
        *running = false;
        *lastEnd = OsToSeconds(OsClock::now().time_since_epoch());
    });
    return true;
}

std::shared_ptr<BEBlockCallThrottler> const& BEUIHandler::alertThrottler()
{
    if (!m_alertThrottler)
        m_alertThrottler = std::make_shared<BEBlockCallThrottler>();
    return m_alertThrottler;
}

void BEUIHandler::throttledRunJavaScriptAlertPanel(std::function<void(bool allowed, std::function<void()> done)> run)
{
    bool ran = alertThrottler()->runBlockThrottled([&run](std::function<void()> done) { run(true, std::move(done)); });
    if (!ran) {
        BookEPUBLog().error("Suppressed JS alert panels");
        run(false, [] { });
    }
}

void BEUIHandler::runThrottledPanel(std::string const& message, bool withCancel, std::function<void(bool)> completion)
{
    auto self = shared_from_this();
    throttledRunJavaScriptAlertPanel([self, message, withCancel, completion](bool allowed, std::function<void()> done) {
        // The page waits for exactly one answer, whichever way the panel goes.
        auto finish = [completion, done, answered = std::make_shared<bool>(false)](bool value) {
            if (std::exchange(*answered, true))
                return;
            completion(value);
            done();
        };
        auto delegate = self->delegate();
        if (allowed && delegate) {
            auto alert = OsAlertController::create(std::string(), message, OsAlertControllerStyle::Alert);
            alert->addAction(OsAlertAction::create(uiHandlerLocalized("OK"), OsAlertActionStyle::Default, [finish](OsAlertAction&) { finish(true); }));
            if (withCancel)
                alert->addAction(OsAlertAction::create(uiHandlerLocalized("Cancel"), OsAlertActionStyle::Cancel, [finish](OsAlertAction&) { finish(false); }));
            if (delegate->presentAlertController(*self, alert))
                return;
        }
        // Suppressed or not shown: an alert counts as dismissed, a confirm as declined.
        finish(!withCancel);
    });
}

void BEUIHandler::runJavaScriptAlertPanel(OsWebView&, std::string const& message, std::function<void()> completion)
{
    runThrottledPanel(message, false, [completion](bool) { completion(); });
}

void BEUIHandler::runJavaScriptConfirmPanel(OsWebView&, std::string const& message, std::function<void(bool)> completion)
{
    runThrottledPanel(message, true, std::move(completion));
}

void BEUIHandler::requestPermission(OsWebView&, OsWebPermissionKind, std::function<void(OsWebPermissionDecision)> decisionHandler)
{
    // Book pages get no location and no other device access.
    decisionHandler(OsWebPermissionDecision::Deny);
}

std::vector<OsWebContextMenuItem> BEUIHandler::contextMenuItems(OsWebView&, OsWebContextMenuContext const& context,
    std::vector<OsWebContextMenuItem> proposed)
{
    if (context.imageURL)
        return {};
    if (!context.linkURL || !BEURLHandlerSchemeIsOkForBookToLoad(OsURL::parse(*context.linkURL)))
        return {};
    for (auto const& item : proposed)
        if (item.action == OsWebContextMenuAction::OpenLink)
            return { item };
    BookEPUBLog().error("Native open action not found; the menu falls back to the suggested actions");
    return proposed;
}

void BEUIHandler::webViewDidEnterFullscreen(OsWebView& webView)
{
    if (auto delegate = this->delegate())
        delegate->webViewDidEnterFullscreen(webView);
}

void BEUIHandler::webViewDidExitFullscreen(OsWebView& webView)
{
    if (auto delegate = this->delegate())
        delegate->webViewDidExitFullscreen(webView);
}

std::vector<BEDragItem> BEUIHandler::adjustedDragItems(OsWebView& webView, bool holdsImage, std::optional<std::string> const& plainText)
{
    if (holdsImage)
        return {};
    auto delegate = this->delegate();
    std::string citation;
    if (plainText && !plainText->empty() && delegate)
        citation = delegate->citationForText(*this, *plainText, webView).value_or(std::string());
    if (citation.empty() || !delegate)
        return {};
    return delegate->adjustedItemsWithCitation({ BEDragItem { plainText.value_or(std::string()), {} } }, citation).value_or(std::vector<BEDragItem> {});
}

void BEUIHandler::didNotHandleTapAsClickAtPoint(OsWebView& webView, OsPoint point)
{
    if (auto delegate = this->delegate())
        delegate->didNotHandleTapAsClickAtPoint(*this, webView, point);
}

void BEUIHandler::buildMenu(std::vector<OsWebContextMenuItem>& items, OsWebView& webView, OsPoint point)
{
    if (auto delegate = this->delegate())
        delegate->buildMenu(items, webView, point);
}

std::shared_ptr<BEUIHandler> be_uiHandler(OsWebView& webView)
{
    return std::static_pointer_cast<BEUIHandler>(webView.associatedValue("be_uiHandler"));
}

void be_setUIHandler(OsWebView& webView, std::shared_ptr<BEUIHandler> handler)
{
    webView.setAssociatedValue("be_uiHandler", handler);
    webView.setUIDelegate(handler);
}
