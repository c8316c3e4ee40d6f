#pragma once

#include "OsWebTypes.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

class OsWebView;

enum class OsWebNavigationType {
    LinkActivated = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = -1,
};

enum class OsWebNavigationActionPolicy { Cancel, Allow, Download };
enum class OsWebNavigationResponsePolicy { Cancel, Allow, Download };

// A request to navigate. The engine cannot always say which frame asks: when
// it cannot, `targetIsMainFrame` is empty and deciders apply their main-frame
// rules (the stricter ones).
struct OsWebNavigationAction {
    std::string url;
    std::string httpMethod { "GET" };
    OsWebNavigationType navigationType { OsWebNavigationType::Other };
    bool isUserGesture { false };
    bool isRedirect { false };
    // A request for a new window (target "_blank", window.open).
    bool opensNewWindow { false };
    std::optional<bool> targetIsMainFrame;
    std::optional<std::string> frameName;
    int mouseButton { 0 };
    unsigned modifierFlags { 0 };
};

struct OsWebNavigationResponse {
    std::string url;
    std::string mimeType;
    int64_t statusCode { 0 };
    int64_t expectedContentLength { -1 };
    bool isForMainFrame { true };
    bool canShowMIMEType { true };
    std::map<std::string, std::string> headers;
};

// Decides navigations and hears about loads. Decision handlers must be called
// exactly once; a handler that is dropped without an answer cancels (fails
// closed), and so does a handler that answers after the view went away.
class OsWebNavigationDelegate {
public:
    virtual ~OsWebNavigationDelegate() = default;
    virtual void decidePolicyForNavigationAction(OsWebView&, OsWebNavigationAction const&,
        std::function<void(OsWebNavigationActionPolicy)> decisionHandler)
    {
        decisionHandler(OsWebNavigationActionPolicy::Allow);
    }
    virtual void decidePolicyForNavigationResponse(OsWebView&, OsWebNavigationResponse const&,
        std::function<void(OsWebNavigationResponsePolicy)> decisionHandler)
    {
        decisionHandler(OsWebNavigationResponsePolicy::Allow);
    }
    virtual void didStartProvisionalNavigation(OsWebView&) { }
    virtual void didReceiveServerRedirectForProvisionalNavigation(OsWebView&) { }
    virtual void didCommitNavigation(OsWebView&) { }
    virtual void didFinishNavigation(OsWebView&) { }
    virtual void didFailProvisionalNavigation(OsWebView&, OsError const&) { }
    virtual void didFailNavigation(OsWebView&, OsError const&) { }
    virtual void webContentProcessDidTerminate(OsWebView&, OsWebProcessTerminationReason) { }
};

enum class OsWebPermissionKind { Geolocation, Notifications, Camera, Microphone, MediaKeySystem, PointerLock,
    ClipboardRead, WebsiteData, DeviceInfo, Other };
enum class OsWebPermissionDecision { Deny, Grant };

enum class OsWebContextMenuAction { OpenLink, OpenLinkInNewWindow, CopyLinkToClipboard, Copy, SelectAll,
    OpenImageInNewWindow, CopyImageToClipboard, DownloadLinkToDisk, DownloadImageToDisk, Reload, GoBack,
    GoForward, Stop, InspectElement, Paste, Cut, SpellingGuess, Other };

struct OsWebContextMenuItem {
    OsWebContextMenuAction action { OsWebContextMenuAction::Other };
    std::string title;
    bool operator==(OsWebContextMenuItem const&) const = default;
};

struct OsWebContextMenuContext {
    std::optional<std::string> linkURL;
    std::optional<std::string> imageURL;
    bool isEditable { false };
    bool hasSelection { false };
};

// Answers what a page asks of its window. Every dialog is answered exactly
// once: the defaults answer at once (alert: done, confirm: false, prompt:
// none), so a headless run never waits on a dialog. Permissions are denied
// unless the delegate grants them; new windows are never opened by default.
class OsWebUIDelegate {
public:
    virtual ~OsWebUIDelegate() = default;
    virtual void runJavaScriptAlertPanel(OsWebView&, std::string const& message, std::function<void()> completion)
    {
        completion();
    }
    virtual void runJavaScriptConfirmPanel(OsWebView&, std::string const& message, std::function<void(bool)> completion)
    {
        completion(false);
    }
    virtual void runJavaScriptTextInputPanel(OsWebView&, std::string const& prompt, std::string const& defaultText,
        std::function<void(std::optional<std::string>)> completion)
    {
        completion(std::nullopt);
    }
    virtual void runBeforeUnloadConfirmPanel(OsWebView&, std::string const& message, std::function<void(bool)> completion)
    {
        completion(true);
    }
    virtual void requestPermission(OsWebView&, OsWebPermissionKind, std::function<void(OsWebPermissionDecision)> decisionHandler)
    {
        decisionHandler(OsWebPermissionDecision::Deny);
    }
    // The items to show for a context menu; the view has already removed the
    // items that make no sense for book pages (navigation, inspection,
    // downloads, new windows). An empty answer shows no menu.
    virtual std::vector<OsWebContextMenuItem> contextMenuItems(OsWebView&, OsWebContextMenuContext const&,
        std::vector<OsWebContextMenuItem> proposed)
    {
        return proposed;
    }
    // A page asked for a new window; the default opens none (the navigation
    // delegate saw the request first).
    virtual void webViewDidRequestNewWindow(OsWebView&, OsWebNavigationAction const&) { }
    virtual void webViewDidClose(OsWebView&) { }
    // Answer true to let the page go full screen.
    virtual bool webViewShouldEnterFullscreen(OsWebView&) { return false; }
    virtual void webViewDidEnterFullscreen(OsWebView&) { }
    virtual void webViewWillExitFullscreen(OsWebView&) { }
    virtual void webViewDidExitFullscreen(OsWebView&) { }
};
