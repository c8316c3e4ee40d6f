#pragma once

#include "OsGeometry.h"
#include "OsWebNavigation.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BEUIHandler;
class OsAlertController;

// Lets a burst of calls through one at a time and refuses the rest: a call
// is refused while another runs or within a second of the last one's end.
class BEBlockCallThrottler {
public:
    static constexpr double quietSeconds = 1.0;
    // Runs the block now (it calls `done` when its work is over) or refuses.
    bool runBlockThrottled(std::function<void(std::function<void()> done)> const& block);

private:
    std::shared_ptr<bool> m_running { std::make_shared<bool>(false) };
    std::shared_ptr<double> m_lastEnd { std::make_shared<double>(-1e300) };
};

// What the reader drags out of a page.
struct BEDragItem {
    std::string text;
    std::string citation;
    bool operator==(BEDragItem const&) const = default;
};

// Presents what the handler shows. Every operation is optional: the
// defaults say "not answered".
class BEUIHandlerDelegate {
public:
    virtual ~BEUIHandlerDelegate() = default;
    // False: no panel can be presented.
    virtual bool presentAlertController(BEUIHandler&, std::shared_ptr<OsAlertController> const&) { return false; }
    virtual void buildMenu(std::vector<OsWebContextMenuItem>&, OsWebView&, OsPoint) { }
    virtual std::optional<std::string> citationForText(BEUIHandler&, std::string const&, OsWebView&) { return std::nullopt; }
    virtual std::optional<std::vector<BEDragItem>> adjustedItemsWithCitation(std::vector<BEDragItem> const&, std::string const&)
    {
        return std::nullopt;
    }
    virtual void didNotHandleTapAsClickAtPoint(BEUIHandler&, OsWebView&, OsPoint) { }
    virtual void webViewDidEnterFullscreen(OsWebView&) { }
    virtual void webViewDidExitFullscreen(OsWebView&) { }
};

// The UI delegate of interactive book web views: throttled page panels,
// context menus limited to opening book links, no permissions, and drags
// that carry a citation or nothing.
class BEUIHandler : public OsWebUIDelegate, public std::enable_shared_from_this<BEUIHandler> {
public:
    static std::shared_ptr<BEUIHandler> create() { return std::shared_ptr<BEUIHandler>(new BEUIHandler); }

    void setDelegate(std::weak_ptr<BEUIHandlerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<BEUIHandlerDelegate> delegate() const { return m_delegate.lock(); }
    std::shared_ptr<BEBlockCallThrottler> const& alertThrottler();
    void setAlertThrottler(std::shared_ptr<BEBlockCallThrottler> throttler) { m_alertThrottler = std::move(throttler); }

    void runJavaScriptAlertPanel(OsWebView&, std::string const& message, std::function<void()> completion) override;
    void runJavaScriptConfirmPanel(OsWebView&, std::string const& message, std::function<void(bool)> completion) override;
    void requestPermission(OsWebView&, OsWebPermissionKind, std::function<void(OsWebPermissionDecision)> decisionHandler) override;
    std::vector<OsWebContextMenuItem> contextMenuItems(OsWebView&, OsWebContextMenuContext const&, std::vector<OsWebContextMenuItem> proposed) override;
    void webViewDidEnterFullscreen(OsWebView&) override;
    void webViewDidExitFullscreen(OsWebView&) override;

    // The items a drag out of the page carries.
    std::vector<BEDragItem> adjustedDragItems(OsWebView&, bool holdsImage, std::optional<std::string> const& plainText);
    void didNotHandleTapAsClickAtPoint(OsWebView&, OsPoint);
    void buildMenu(std::vector<OsWebContextMenuItem>&, OsWebView&, OsPoint);

private:
    BEUIHandler() = default;
    // Calls `run` once: with true when the panel may show, false when suppressed.
    void throttledRunJavaScriptAlertPanel(std::function<void(bool allowed, std::function<void()> done)> run);
    // An alert (OK) or a confirm (OK and Cancel) of the page, throttled.
    void runThrottledPanel(std::string const& message, bool withCancel, std::function<void(bool)> completion);

    std::weak_ptr<BEUIHandlerDelegate> m_delegate;
    std::shared_ptr<BEBlockCallThrottler> m_alertThrottler;
};

std::shared_ptr<BEUIHandler> be_uiHandler(OsWebView&);
void be_setUIHandler(OsWebView&, std::shared_ptr<BEUIHandler>);
