#include "OsWebView.h"

#include "OsContentRuleListStore.h"
#include "OsDispatch.h"
#include "OsJSON.h"
#include "OsLog.h"
#include "OsURL.h"
#include "OsURLSchemeHandler.h"
#include "OsUserContentController.h"
#include "OsWebEnginePrivate.h"
#include "OsWebProcessPool.h"
#include "OsWebViewPlatform.h"
#include "OsRenderer.h"
#include "OsApplicationHost.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

namespace OsWebViewDetail {

OsLog const& osWebViewLog()
{
    static OsLog log("com.folira.platform", "WebView");
    return log;
}

// The world where this layer's own scripts (pagination, geometry, frames)
// run, out of the page's reach.
constexpr char const* osWebViewPrivateWorld = "__osWebViewWorld";
constexpr char const* osWebViewSentinelID = "__osPaginationSentinel";
constexpr char const* osWebViewContentSizeMessage = "__osContentSize";
constexpr double osWebViewMaxContentExtent = 1e7;
constexpr int64_t osWebViewMaxPages = 1000000;

// A completion that runs once, on the main queue, whoever finishes first: the
// engine's answer, the view's release, or its page's death.
struct OsWebPending {
    virtual ~OsWebPending() = default;
    virtual void fail(OsError const&) = 0;
};

template<class T> struct OsWebPendingCall : OsWebPending {
    std::function<void(T)> completion;
    explicit OsWebPendingCall(std::function<void(T)> c) : completion(std::move(c)) { }
    void finish(T value)
    {
        if (!completion)
            return;
        auto block = std::move(completion);
        completion = nullptr;
        OsDispatchQueue::main()->async([block = std::move(block), value = std::move(value)]() mutable { block(std::move(value)); });
    }
    void fail(OsError const& error) override { finish(T(error)); }
};

bool osWebViewIsIdentifier(std::string const& name)
{
    if (name.empty() || name.size() > 64 || g_ascii_isdigit(name[0]))
        return false;
    for (char c : name) {
        if (!(g_ascii_isalnum(c) || c == '_' || c == '$'))
            return false;
    }
    static char const* const reserved[] = { "arguments", "await", "break", "case", "catch", "class", "const", "continue",
        "debugger", "default", "delete", "do", "else", "enum", "eval", "export", "extends", "false", "finally", "for",
        "function", "if", "import", "in", "instanceof", "let", "new", "null", "return", "super", "switch", "this", "throw",
        "true", "try", "typeof", "var", "void", "while", "with", "yield", "__osArguments" };
    for (char const* word : reserved) {
        if (name == word)
            return false;
    }
    return true;
}

OsWebNavigationType osWebViewNavigationType(WebKitNavigationType type)
{
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return OsWebNavigationType::LinkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return OsWebNavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return OsWebNavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return OsWebNavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return OsWebNavigationType::FormResubmitted;
    default: return OsWebNavigationType::Other;
    }
}

OsWebContextMenuAction osWebViewMenuAction(WebKitContextMenuAction action)
{
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK: return OsWebContextMenuAction::OpenLink;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW: return OsWebContextMenuAction::OpenLinkInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD: return OsWebContextMenuAction::CopyLinkToClipboard;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return OsWebContextMenuAction::Copy;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return OsWebContextMenuAction::SelectAll;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW: return OsWebContextMenuAction::OpenImageInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD: return OsWebContextMenuAction::CopyImageToClipboard;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK: return OsWebContextMenuAction::DownloadLinkToDisk;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK: return OsWebContextMenuAction::DownloadImageToDisk;
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD: return OsWebContextMenuAction::Reload;
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK: return OsWebContextMenuAction::GoBack;
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD: return OsWebContextMenuAction::GoForward;
    case WEBKIT_CONTEXT_MENU_ACTION_STOP: return OsWebContextMenuAction::Stop;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT: return OsWebContextMenuAction::InspectElement;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return OsWebContextMenuAction::Paste;
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return OsWebContextMenuAction::Cut;
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS: return OsWebContextMenuAction::SpellingGuess;
    default: return OsWebContextMenuAction::Other;
    }
}

// Items that make no sense on a book page: they would navigate away, open
// windows, save files or open the inspector.
bool osWebViewMenuActionAllowed(OsWebContextMenuAction action)
{
    switch (action) {
    case OsWebContextMenuAction::OpenLinkInNewWindow:
    case OsWebContextMenuAction::OpenImageInNewWindow:
    case OsWebContextMenuAction::DownloadLinkToDisk:
    case OsWebContextMenuAction::DownloadImageToDisk:
    case OsWebContextMenuAction::Reload:
    case OsWebContextMenuAction::GoBack:
    case OsWebContextMenuAction::GoForward:
    case OsWebContextMenuAction::Stop:
    case OsWebContextMenuAction::InspectElement:
    case OsWebContextMenuAction::Other:
        return false;
    default:
        return true;
    }
}

OsWebPermissionKind osWebViewPermissionKind(WebKitPermissionRequest* request)
{
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
        return OsWebPermissionKind::Geolocation;
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
        return OsWebPermissionKind::Notifications;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        return webkit_user_media_permission_is_for_video_device(media) ? OsWebPermissionKind::Camera
                                                                       : OsWebPermissionKind::Microphone;
    }
    if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request))
        return OsWebPermissionKind::PointerLock;
    if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request))
        return OsWebPermissionKind::MediaKeySystem;
    if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request))
        return OsWebPermissionKind::WebsiteData;
    if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request))
        return OsWebPermissionKind::DeviceInfo;
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
        return OsWebPermissionKind::ClipboardRead;
    return OsWebPermissionKind::Other;
}

bool osWebViewPathInside(std::string const& path, std::string const& folder)
{
    std::error_code ec;
    auto file = std::filesystem::weakly_canonical(path, ec);
    if (ec)
        return false;
    auto root = std::filesystem::weakly_canonical(folder, ec);
    if (ec || root.empty())
        return false;
    auto f = file.string();
    auto r = root.string();
    if (!r.empty() && r.back() == '/')
        r.pop_back();
    return f == r || (f.size() > r.size() && f.compare(0, r.size(), r) == 0 && f[r.size()] == '/');
}

std::string osWebViewFormat(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(6);
    out << std::fixed << value;
    return out.str();
}

} // namespace OsWebViewDetail
using namespace OsWebViewDetail;

namespace {

// Page loads under way in any view: a run that ends once everything is done
// waits for them, so a picture taken at the end shows the loaded pages.
std::atomic<int64_t> osWebLoadsInFlight { 0 };

void osWebNoteLoadBegan()
{
    static uint64_t const probe = OsApplicationHost::addQuiescenceProbe("web page loads", [] { return osWebLoadsInFlight.load(); });
    (void)probe;
    ++osWebLoadsInFlight;
}

} // namespace

struct OsWebView::Impl {
    OsWebView* owner { nullptr };
    std::weak_ptr<OsWebView> weakSelf;
    OsWebViewConfiguration configuration;
    std::shared_ptr<OsUserContentController> controller;
    std::shared_ptr<OsWebProcessPool> pool;
    std::shared_ptr<OsUserContentControllerSink> sink;
    std::string identifier;
    OsRect frame;
    std::map<std::string, std::shared_ptr<void>> associatedValues;

    WebKitWebView* view { nullptr };
    GtkWidget* offscreen { nullptr };
    bool loadInFlight { false };

    void beginLoad()
    {
        if (loadInFlight)
            return;
        loadInFlight = true;
        osWebNoteLoadBegan();
    }

    void endLoad()
    {
        if (!loadInFlight)
            return;
        loadInFlight = false;
        --osWebLoadsInFlight;
    }
    WebKitUserContentManager* manager { nullptr };
    WebKitSettings* settings { nullptr };
    GCancellable* cancellable { nullptr };
    WebKitUserStyleSheet* paginationSheet { nullptr };
    std::string paginationSheetCSS;
    // Puts the page-count sentinel in place when parsing ends, so that it is
    // part of the first layout: appended later, it makes the whole column
    // flow lay out again just to be measured.
    WebKitUserScript* sentinelScript { nullptr };
    // Reports the document's scroll size from the page as it changes
    // (images, fonts and scripts change it after a load) to contentSizes.
    WebKitUserScript* sizeScript { nullptr };
    std::shared_ptr<OsCurrentValueSubject<OsSize>> contentSizes { OsCurrentValueSubject<OsSize>::create(OsSize {}) };

    std::weak_ptr<OsWebNavigationDelegate> navigationDelegate;
    std::weak_ptr<OsWebUIDelegate> uiDelegate;

    std::vector<std::weak_ptr<OsWebPending>> pending;
    // Held until they finish or are cancelled: the engine waits on them.
    std::vector<std::shared_ptr<OsURLSchemeTask>> schemeTasks;
    std::vector<std::string> fileReadAccessFolders;

    OsWebPaginationMode paginationMode { OsWebPaginationMode::Unpaginated };
    double pageLength { 0 };
    double gap { 0 };
    int64_t pageCount { 0 };
    OsSize contentSize;
    OsPoint contentOffset;
    double textZoom { 1 };
    double pageZoom { 1 };
    std::optional<OsImage> lastSnapshot;

    bool loadFailed { false };
    bool webProcessRunning { false };

    template<class T> std::shared_ptr<OsWebPendingCall<T>> makePending(std::function<void(T)> completion)
    {
        auto call = std::make_shared<OsWebPendingCall<T>>(std::move(completion));
        std::erase_if(pending, [](auto const& weak) { return weak.expired(); });
        pending.push_back(call);
        return call;
    }

    void failAllPending(OsError const& error)
    {
        auto calls = std::move(pending);
        pending.clear();
        for (auto const& weak : calls) {
            if (auto call = weak.lock())
                call->fail(error);
        }
    }

    void cancelSchemeTasks()
    {
        auto tasks = std::move(schemeTasks);
        schemeTasks.clear();
        for (auto const& task : tasks)
            OsURLSchemeTaskCancel(*task);
    }

    double effectivePageLength() const
    {
        bool vertical = paginationMode == OsWebPaginationMode::TopToBottom || paginationMode == OsWebPaginationMode::BottomToTop;
        double length = pageLength > 0 ? pageLength : (vertical ? frame.size.height : frame.size.width);
        return std::max(1.0, length);
    }

    // The root-element rules that lay the document out in pages. Numbers come
    // from the view's own settings (checked finite), never from a page.
    std::string paginationCSS() const
    {
        if (paginationMode == OsWebPaginationMode::Unpaginated)
            return {};
        std::string L = osWebViewFormat(effectivePageLength());
        std::string G = osWebViewFormat(gap);
        std::string W = osWebViewFormat(std::max(1.0, frame.size.width));
        std::string H = osWebViewFormat(std::max(1.0, frame.size.height));
        std::string css = "html {";
        css += " margin: 0 !important; padding: 0 !important; overflow: hidden !important; box-sizing: border-box !important;";
        css += " column-fill: auto !important; column-gap: " + G + "px !important; column-width: " + L + "px !important;";
        switch (paginationMode) {
        case OsWebPaginationMode::LeftToRight:
            css += " width: " + L + "px !important; height: " + H + "px !important; direction: ltr !important;"
                   " writing-mode: horizontal-tb !important;";
            break;
        case OsWebPaginationMode::RightToLeft:
            css += " width: " + L + "px !important; height: " + H + "px !important; direction: rtl !important;"
                   " writing-mode: horizontal-tb !important;";
            break;
        case OsWebPaginationMode::TopToBottom:
            css += " width: " + W + "px !important; height: " + L + "px !important; direction: ltr !important;"
                   " writing-mode: vertical-rl !important;";
            break;
        case OsWebPaginationMode::BottomToTop:
            css += " width: " + W + "px !important; height: " + L + "px !important; direction: rtl !important;"
                   " writing-mode: vertical-rl !important;";
            break;
        default:
            break;
        }
        css += " }\n";
        css += "#" + std::string(osWebViewSentinelID)
            + " { display: block !important; height: 0 !important; width: auto !important; margin: 0 !important;"
              " padding: 0 !important; border: 0 !important; float: none !important; position: static !important; }\n";
        return css;
    }

    void restorePaginationSheet()
    {
        if (paginationSheet)
            webkit_user_content_manager_add_style_sheet(manager, paginationSheet);
    }

    void restoreSentinelScript()
    {
        if (sizeScript)
            webkit_user_content_manager_add_script(manager, sizeScript);
        if (sentinelScript)
            webkit_user_content_manager_add_script(manager, sentinelScript);
    }

    // Every measurement is announced, a repeated one too: watchers count
    // unchanged sizes to see that the page has settled.
    void noteContentSize(OsSize size)
    {
        contentSize = size;
        contentSizes->send(size);
    }

    static void onContentSizeMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        if (!value || !jsc_value_is_object(value))
            return;
        JSCValue* width = jsc_value_object_get_property(value, "width");
        JSCValue* height = jsc_value_object_get_property(value, "height");
        double w = width && jsc_value_is_number(width) ? jsc_value_to_double(width) : NAN;
        double h = height && jsc_value_is_number(height) ? jsc_value_to_double(height) : NAN;
        if (width)
            g_object_unref(width);
        if (height)
            g_object_unref(height);
        if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0 || w > osWebViewMaxContentExtent || h > osWebViewMaxContentExtent)
            return;
        self->noteContentSize({ w, h });
    }

    void replaceSentinelScript(bool wanted)
    {
        if (bool(sentinelScript) == wanted)
            return;
        if (sentinelScript) {
            webkit_user_content_manager_remove_script(manager, sentinelScript);
            webkit_user_script_unref(sentinelScript);
            sentinelScript = nullptr;
            return;
        }
        std::string source = std::string("(() => { const body = document.body; const id = '") + osWebViewSentinelID
            + "'; if (!body || document.getElementById(id)) return; const s = document.createElement('div'); s.id = id;"
              " s.setAttribute('aria-hidden', 'true'); body.appendChild(s); })();";
        sentinelScript = webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, osWebViewPrivateWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, sentinelScript);
    }

    // Whether the page's pagination rules changed: the same rules again cost
    // the page a full restyle and layout for nothing, so they are kept.
    bool replacePaginationSheet()
    {
        std::string css = paginationCSS();
        replaceSentinelScript(!css.empty());
        if (css == paginationSheetCSS)
            return false;
        paginationSheetCSS = css;
        if (paginationSheet) {
            webkit_user_content_manager_remove_style_sheet(manager, paginationSheet);
            webkit_user_style_sheet_unref(paginationSheet);
            paginationSheet = nullptr;
        }
        if (css.empty())
            return true;
        paginationSheet = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(manager, paginationSheet);
        return true;
    }

    void applyZoom()
    {
        // The engine has one zoom level, applied to text only or to everything.
        bool textOnly = pageZoom == 1.0;
        webkit_settings_set_zoom_text_only(settings, textOnly);
        webkit_web_view_set_zoom_level(view, textOnly ? textZoom : pageZoom * textZoom);
    }

    std::shared_ptr<OsWebNavigationDelegate> navDelegate() const { return navigationDelegate.lock(); }
    std::shared_ptr<OsWebUIDelegate> ui() const { return uiDelegate.lock(); }

    bool fileURLAllowed(std::string const& url) const
    {
        auto parsed = OsURL::parse(url);
        if (!parsed || !parsed->isFileURL())
            return false;
        for (auto const& folder : fileReadAccessFolders) {
            if (osWebViewPathInside(parsed->filePath(), folder))
                return true;
        }
        return false;
    }

    // --- engine signals --------------------------------------------------

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->weakSelf.lock();
        if (!keep) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
            return self->decideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        return self->decideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision),
            type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
    }

    // Answers an engine decision exactly once; one that is never answered
    // (its handler dropped) is refused.
    struct DecisionGuard {
        WebKitPolicyDecision* decision;
        bool answered { false };
        explicit DecisionGuard(WebKitPolicyDecision* d) : decision(WEBKIT_POLICY_DECISION(g_object_ref(d))) { }
        ~DecisionGuard()
        {
            if (!answered)
                webkit_policy_decision_ignore(decision);
            g_object_unref(decision);
        }
        void use() { if (!std::exchange(answered, true)) webkit_policy_decision_use(decision); }
        void ignore() { if (!std::exchange(answered, true)) webkit_policy_decision_ignore(decision); }
        void download() { if (!std::exchange(answered, true)) webkit_policy_decision_download(decision); }
        // Both policy enums share Allow, Download and Cancel; a view that went
        // away is answered with Cancel by the caller.
        template<typename Policy> void apply(Policy policy)
        {
            switch (policy) {
            case Policy::Allow: return use();
            case Policy::Download: return download();
            case Policy::Cancel: return ignore();
            }
        }
    };

    gboolean decideNavigation(WebKitNavigationPolicyDecision* decision, bool newWindow)
    {
        WebKitNavigationAction* engineAction = webkit_navigation_policy_decision_get_navigation_action(decision);
        WebKitURIRequest* request = webkit_navigation_action_get_request(engineAction);
        OsWebNavigationAction action;
        action.url = webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
        if (char const* method = webkit_uri_request_get_http_method(request))
            action.httpMethod = method;
        action.navigationType = osWebViewNavigationType(webkit_navigation_action_get_navigation_type(engineAction));
        action.isUserGesture = webkit_navigation_action_is_user_gesture(engineAction);
        action.isRedirect = webkit_navigation_action_is_redirect(engineAction);
        action.opensNewWindow = newWindow;
        if (char const* frameName = webkit_navigation_action_get_frame_name(engineAction))
            action.frameName = std::string(frameName);
        action.mouseButton = int(webkit_navigation_action_get_mouse_button(engineAction));
        action.modifierFlags = webkit_navigation_action_get_modifiers(engineAction);

        auto guard = std::make_shared<DecisionGuard>(WEBKIT_POLICY_DECISION(decision));
        // File URLs reach only folders a file load granted.
        auto parsed = OsURL::parse(action.url);
        if (parsed && parsed->isFileURL() && !fileURLAllowed(action.url)) {
            osWebViewLog().error("Refused a file URL outside the granted folders");
            guard->ignore();
            return TRUE;
        }
        auto delegate = navDelegate();
        std::weak_ptr<OsWebView> weak = weakSelf;
        auto finish = [guard, newWindow, weak, action](OsWebNavigationActionPolicy policy) {
            auto apply = [guard, newWindow, weak, action, policy] {
                if (newWindow) {
                    // New windows are never opened by the engine; the UI delegate
                    // may show the target its own way.
                    guard->ignore();
                    if (policy == OsWebNavigationActionPolicy::Allow) {
                        if (auto view = weak.lock()) {
                            if (auto ui = view->impl().ui())
                                ui->webViewDidRequestNewWindow(*view, action);
                        }
                    }
                    return;
                }
                guard->apply(weak.lock() ? policy : decltype(policy)::Cancel);
            };
            OsDispatchQueue::performOnMain(std::move(apply));
        };
        if (delegate)
            delegate->decidePolicyForNavigationAction(*owner, action, std::move(finish));
        else
            finish(newWindow ? OsWebNavigationActionPolicy::Cancel : OsWebNavigationActionPolicy::Allow);
        return TRUE;
    }

    gboolean decideResponse(WebKitResponsePolicyDecision* decision)
    {
        WebKitURIResponse* engineResponse = webkit_response_policy_decision_get_response(decision);
        OsWebNavigationResponse response;
        response.url = webkit_uri_response_get_uri(engineResponse) ? webkit_uri_response_get_uri(engineResponse) : "";
        response.mimeType = webkit_uri_response_get_mime_type(engineResponse) ? webkit_uri_response_get_mime_type(engineResponse) : "";
        response.statusCode = webkit_uri_response_get_status_code(engineResponse);
        response.expectedContentLength = int64_t(webkit_uri_response_get_content_length(engineResponse));
        response.isForMainFrame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
        response.canShowMIMEType = webkit_response_policy_decision_is_mime_type_supported(decision);
        if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(engineResponse)) {
            soup_message_headers_foreach(headers, [](char const* name, char const* value, gpointer out) {
                static_cast<OsWebNavigationResponse*>(out)->headers[name] = value;
            }, &response);
        }
        auto guard = std::make_shared<DecisionGuard>(WEBKIT_POLICY_DECISION(decision));
        std::weak_ptr<OsWebView> weak = weakSelf;
        auto finish = [guard, weak](OsWebNavigationResponsePolicy policy) {
            auto apply = [guard, weak, policy] {
                guard->apply(weak.lock() ? policy : decltype(policy)::Cancel);
            };
            OsDispatchQueue::performOnMain(std::move(apply));
        };
        if (auto delegate = navDelegate())
            delegate->decidePolicyForNavigationResponse(*owner, response, std::move(finish));
        else
            finish(response.canShowMIMEType ? OsWebNavigationResponsePolicy::Allow : OsWebNavigationResponsePolicy::Cancel);
        return TRUE;
    }

    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->weakSelf.lock();
        if (!keep)
            return;
        auto delegate = self->navDelegate();
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            self->loadFailed = false;
            self->webProcessRunning = true;
            OsWebProcessPoolNoteWebProcessStarted(*self->pool);
            self->pageCount = 0;
            self->contentOffset = {};
            if (delegate)
                delegate->didStartProvisionalNavigation(*self->owner);
            break;
        case WEBKIT_LOAD_REDIRECTED:
            if (delegate)
                delegate->didReceiveServerRedirectForProvisionalNavigation(*self->owner);
            break;
        case WEBKIT_LOAD_COMMITTED:
            if (delegate)
                delegate->didCommitNavigation(*self->owner);
            break;
        case WEBKIT_LOAD_FINISHED:
            if (self->loadFailed)
                break;
            if (self->paginationMode == OsWebPaginationMode::Unpaginated) {
                self->endLoad();
                // Nothing to count: report at once and refresh the geometry behind.
                if (delegate)
                    delegate->didFinishNavigation(*self->owner);
                if (auto view = self->weakSelf.lock())
                    view->updateScrollGeometry(nullptr);
                break;
            }
            // The page count (and geometry) is measured before the delegate
            // hears of the finish, so what it asks next is current.
            self->owner->updatePageCount([weak = self->weakSelf](OsResult<int64_t>) {
                if (auto view = weak.lock()) {
                    view->impl().endLoad();
                    if (auto delegate = view->impl().navDelegate())
                        delegate->didFinishNavigation(*view);
                }
            });
            break;
        }
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->weakSelf.lock();
        if (!keep)
            return TRUE;
        self->loadFailed = true;
        bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
        // A load cancelled by a newer one leaves that one under way.
        if (!cancelled || !webkit_web_view_is_loading(self->view))
            self->endLoad();
        OsError failure = OsWebMakeError(cancelled ? OsWebError::NavigationCancelled : OsWebError::NavigationFailed,
            error && error->message ? error->message : "load failed");
        failure.userInfo().set("OsWebFailingURL", std::string(uri ? uri : ""));
        if (error)
            failure.userInfo().set("OsWebEngineErrorCode", int64_t(error->code));
        if (auto delegate = self->navDelegate()) {
            if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED)
                delegate->didFailProvisionalNavigation(*self->owner, failure);
            else
                delegate->didFailNavigation(*self->owner, failure);
        }
        return TRUE; // no engine error page inside a book
    }

    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->weakSelf.lock();
        if (!keep)
            return;
        self->webProcessRunning = false;
        self->endLoad();
        OsWebProcessTerminationReason ours = OsWebProcessTerminationReason::Crash;
        switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED: ours = OsWebProcessTerminationReason::Crash; break;
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: ours = OsWebProcessTerminationReason::ExceededMemoryLimit; break;
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: ours = OsWebProcessTerminationReason::RequestedByClient; break;
        }
        osWebViewLog().error("Web process of {} terminated (reason {})", OsPublic(self->identifier), int64_t(ours));
        self->failAllPending(OsWebMakeError(OsWebError::WebContentProcessTerminated, "the web process terminated"));
        self->cancelSchemeTasks();
        if (auto delegate = self->navDelegate())
            delegate->webContentProcessDidTerminate(*self->owner, ours);
    }

    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->weakSelf.lock();
        // Answered exactly once, also when the delegate drops the completion.
        // An answer given inside the signal only sets the result (the engine
        // completes the dialog itself); a later one closes the kept dialog.
        struct DialogGuard {
            WebKitScriptDialog* dialog;
            bool inSignal { true };
            bool answered { false };
            bool kept { false };
            explicit DialogGuard(WebKitScriptDialog* d) : dialog(d) { }
            DialogGuard(DialogGuard const&) = delete;
            ~DialogGuard()
            {
                if (kept) {
                    if (!answered)
                        webkit_script_dialog_close(dialog);
                    webkit_script_dialog_unref(dialog);
                }
            }
            void answer(std::function<void(WebKitScriptDialog*)> const& set)
            {
                if (std::exchange(answered, true))
                    return;
                set(dialog);
                if (!inSignal && kept)
                    webkit_script_dialog_close(dialog);
            }
        };
        auto guard = std::make_shared<DialogGuard>(dialog);
        auto ui = keep ? self->ui() : nullptr;
        std::string message = webkit_script_dialog_get_message(dialog) ? webkit_script_dialog_get_message(dialog) : "";
        switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT: {
            auto done = [guard] { OsDispatchQueue::performOnMain([guard] { guard->answer([](WebKitScriptDialog*) { }); }); };
            if (ui)
                ui->runJavaScriptAlertPanel(*self->owner, message, done);
            else
                done();
            break;
        }
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: {
            bool beforeUnload = webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
            auto done = [guard](bool confirmed) {
                OsDispatchQueue::performOnMain([guard, confirmed] {
                    guard->answer([confirmed](WebKitScriptDialog* d) { webkit_script_dialog_confirm_set_confirmed(d, confirmed); });
                });
            };
            if (ui && beforeUnload)
                ui->runBeforeUnloadConfirmPanel(*self->owner, message, done);
            else if (ui)
                ui->runJavaScriptConfirmPanel(*self->owner, message, done);
            else
                done(beforeUnload);
            break;
        }
        case WEBKIT_SCRIPT_DIALOG_PROMPT: {
            std::string defaultText = webkit_script_dialog_prompt_get_default_text(dialog)
                ? webkit_script_dialog_prompt_get_default_text(dialog) : "";
            auto done = [guard](std::optional<std::string> text) {
                OsDispatchQueue::performOnMain([guard, text] {
                    guard->answer([text](WebKitScriptDialog* d) {
                        if (text)
                            webkit_script_dialog_prompt_set_text(d, text->c_str());
                    });
                });
            };
            if (ui)
                ui->runJavaScriptTextInputPanel(*self->owner, message, defaultText, done);
            else
                done(std::nullopt);
            break;
        }
        }
        guard->inSignal = false;
        if (!guard->answered) {
            // Answered later: keep the dialog until then (or until the answer is dropped).
            webkit_script_dialog_ref(dialog);
            guard->kept = true;
        }
        return TRUE;
    }

    static gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->weakSelf.lock();
        struct PermissionGuard {
            WebKitPermissionRequest* request;
            bool answered { false };
            explicit PermissionGuard(WebKitPermissionRequest* r) : request(r) { }
            PermissionGuard(PermissionGuard const&) = delete;
            ~PermissionGuard()
            {
                if (!answered)
                    webkit_permission_request_deny(request);
                g_object_unref(request);
            }
        };
        auto guard = std::make_shared<PermissionGuard>(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)));
        auto ui = keep ? self->ui() : nullptr;
        if (!ui) {
            guard->answered = true;
            webkit_permission_request_deny(request);
            return TRUE;
        }
        ui->requestPermission(*self->owner, osWebViewPermissionKind(request), [guard](OsWebPermissionDecision decision) {
            auto apply = [guard, decision] {
                if (std::exchange(guard->answered, true))
                    return;
                if (decision == OsWebPermissionDecision::Grant)
                    webkit_permission_request_allow(guard->request);
                else
                    webkit_permission_request_deny(guard->request);
            };
            OsDispatchQueue::performOnMain(std::move(apply));
        });
        return TRUE;
    }

    static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->weakSelf.lock();
        if (!keep)
            return TRUE;
        std::vector<OsWebContextMenuItem> proposed;
        std::vector<WebKitContextMenuItem*> kept;
        for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
            auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
            if (webkit_context_menu_item_is_separator(item))
                continue;
            OsWebContextMenuAction action = osWebViewMenuAction(webkit_context_menu_item_get_stock_action(item));
            if (!osWebViewMenuActionAllowed(action))
                continue;
            std::string title;
            if (GAction* gaction = webkit_context_menu_item_get_gaction(item))
                title = g_action_get_name(gaction);
            proposed.push_back({ action, title });
            kept.push_back(item);
        }
        OsWebContextMenuContext context;
        if (hit) {
            if (webkit_hit_test_result_context_is_link(hit) && webkit_hit_test_result_get_link_uri(hit))
                context.linkURL = std::string(webkit_hit_test_result_get_link_uri(hit));
            if (webkit_hit_test_result_context_is_image(hit) && webkit_hit_test_result_get_image_uri(hit))
                context.imageURL = std::string(webkit_hit_test_result_get_image_uri(hit));
            context.isEditable = webkit_hit_test_result_context_is_editable(hit);
            context.hasSelection = webkit_hit_test_result_context_is_selection(hit);
        }
        std::vector<OsWebContextMenuItem> chosen = proposed;
        if (auto ui = self->ui())
            chosen = ui->contextMenuItems(*self->owner, context, proposed);
        // Keep engine items in their order, only those chosen.
        std::vector<WebKitContextMenuItem*> survivors;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (std::find(chosen.begin(), chosen.end(), proposed[i]) != chosen.end())
                survivors.push_back(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(kept[i])));
        }
        webkit_context_menu_remove_all(menu);
        for (auto* item : survivors) {
            webkit_context_menu_append(menu, item);
            g_object_unref(item);
        }
        return survivors.empty() ? TRUE : FALSE;
    }

    static gboolean onEnterFullscreen(WebKitWebView*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->weakSelf.lock();
        auto ui = keep ? self->ui() : nullptr;
        if (!ui || !ui->webViewShouldEnterFullscreen(*self->owner))
            return TRUE; // refused
        ui->webViewDidEnterFullscreen(*self->owner);
        return FALSE;
    }

    static gboolean onLeaveFullscreen(WebKitWebView*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->weakSelf.lock();
        auto ui = keep ? self->ui() : nullptr;
        if (!ui)
            return FALSE;
        ui->webViewWillExitFullscreen(*self->owner);
        OsDispatchQueue::main()->async([weak = self->weakSelf] {
            if (auto view = weak.lock()) {
                if (auto ui = view->impl().ui())
                    ui->webViewDidExitFullscreen(*view);
            }
        });
        return FALSE;
    }

    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer)
    {
        return nullptr; // new windows go through the policy decision, never the engine
    }

    static void onClose(WebKitWebView*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->weakSelf.lock();
        if (auto ui = keep ? self->ui() : nullptr)
            ui->webViewDidClose(*self->owner);
    }
};

OsStatus OsWebViewConfiguration::setURLSchemeHandler(std::shared_ptr<OsURLSchemeHandler> handler, std::string const& scheme)
{
    static char const* const reserved[] = { "http", "https", "file", "data", "blob", "about", "webkit", "javascript", "ftp", "ws", "wss" };
    std::string lower = scheme;
    for (auto& c : lower)
        c = char(g_ascii_tolower(c));
    bool valid = !lower.empty() && g_ascii_isalpha(lower[0]);
    for (char c : lower)
        valid = valid && (g_ascii_isalnum(c) || c == '+' || c == '-' || c == '.');
    for (char const* word : reserved)
        valid = valid && lower != word;
    if (!valid)
        return OsWebMakeError(OsWebError::InvalidArgument, "cannot handle the scheme '" + scheme + "'");
    urlSchemeHandlers[lower] = std::move(handler);
    return {};
}

OsWebView::OsWebView() : OsView(OsRectZero), m_impl(std::make_unique<Impl>()) { }

bool OsWebView::isAvailable()
{
    return OsWebEngineEnsureToolkit();
}

OsResult<std::shared_ptr<OsWebView>> OsWebView::create(OsRect frame, OsWebViewConfiguration configuration)
{
    auto webView = std::shared_ptr<OsWebView>(new OsWebView);
    TRY(setUp(webView, frame, std::move(configuration)));
    return webView;
}

std::shared_ptr<void> OsWebView::associatedValue(std::string const& key) const
{
    auto found = m_impl->associatedValues.find(key);
    return found == m_impl->associatedValues.end() ? nullptr : found->second;
}

void OsWebView::setAssociatedValue(std::string const& key, std::shared_ptr<void> value)
{
    if (value)
        m_impl->associatedValues[key] = std::move(value);
    else
        m_impl->associatedValues.erase(key);
}

OsStatus OsWebView::setUp(std::shared_ptr<OsWebView> const& webView, OsRect frame, OsWebViewConfiguration configuration)
{
    OS_ASSERT_MAIN_THREAD();
    if (!OsWebEngineEnsureToolkit())
        return OsWebMakeError(OsWebError::DisplayUnavailable, "web views need a display");
    if (!std::isfinite(frame.size.width) || !std::isfinite(frame.size.height) || frame.size.width < 0 || frame.size.height < 0
        || frame.size.width > 100000 || frame.size.height > 100000)
        return OsWebMakeError(OsWebError::InvalidArgument, "invalid web view frame");
    if (!webView || webView->m_impl->view)
        return OsWebMakeError(OsWebError::InvalidArgument, "a web view is set up once");

    auto& impl = *webView->m_impl;
    impl.owner = webView.get();
    impl.weakSelf = webView;
    impl.frame = frame;
    webView->OsView::setFrame(frame);
    static std::atomic<int64_t> counter { 0 };
    impl.identifier = "OsWebView-" + std::to_string(++counter);

    auto related = configuration.relatedWebView.lock();
    if (related)
        configuration.processPool = related->impl().pool;
    if (!configuration.processPool)
        configuration.processPool = OsWebProcessPool::sharedPool();
    if (!configuration.userContentController)
        configuration.userContentController = OsUserContentController::create();
    impl.configuration = configuration;
    impl.pool = configuration.processPool;
    impl.controller = configuration.userContentController;

    WebKitWebContext* context = OsWebProcessPoolContext(*impl.pool);
    for (auto const& [scheme, handler] : configuration.urlSchemeHandlers)
        OsWebProcessPoolEnsureScheme(*impl.pool, scheme);

    auto const& prefs = configuration.preferences;
    impl.settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(impl.settings, prefs.javaScriptEnabled);
    webkit_settings_set_enable_javascript_markup(impl.settings, prefs.pageScriptsEnabled);
    webkit_settings_set_javascript_can_open_windows_automatically(impl.settings, prefs.javaScriptCanOpenWindowsAutomatically);
    webkit_settings_set_javascript_can_access_clipboard(impl.settings, prefs.javaScriptCanAccessClipboard);
    webkit_settings_set_enable_developer_extras(impl.settings, prefs.developerExtrasEnabled);
    webkit_settings_set_media_playback_requires_user_gesture(impl.settings, prefs.mediaPlaybackRequiresUserGesture);
    webkit_settings_set_media_playback_allows_inline(impl.settings, prefs.allowsInlineMediaPlayback);
    webkit_settings_set_auto_load_images(impl.settings, prefs.autoLoadImages);
    if (prefs.hardwareAccelerationEnabled)
        webkit_settings_set_hardware_acceleration_policy(impl.settings,
            *prefs.hardwareAccelerationEnabled ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_draw_compositing_indicators(impl.settings, prefs.drawCompositingIndicators);
    if (!prefs.applicationNameForUserAgent.empty()) {
        auto slash = prefs.applicationNameForUserAgent.find('/');
        std::string name = prefs.applicationNameForUserAgent.substr(0, slash);
        std::string version = slash == std::string::npos ? "" : prefs.applicationNameForUserAgent.substr(slash + 1);
        webkit_settings_set_user_agent_with_application_details(impl.settings, name.c_str(), version.empty() ? nullptr : version.c_str());
    }
    if (prefs.minimumFontSize > 0 && std::isfinite(prefs.minimumFontSize))
        webkit_settings_set_minimum_font_size(impl.settings, guint32(prefs.minimumFontSize));
    if (prefs.defaultFontSize)
        webkit_settings_set_default_font_size(impl.settings, guint32(std::max(1, *prefs.defaultFontSize)));
    if (prefs.standardFontFamily)
        webkit_settings_set_default_font_family(impl.settings, prefs.standardFontFamily->c_str());
    if (prefs.serifFontFamily)
        webkit_settings_set_serif_font_family(impl.settings, prefs.serifFontFamily->c_str());
    if (prefs.sansSerifFontFamily)
        webkit_settings_set_sans_serif_font_family(impl.settings, prefs.sansSerifFontFamily->c_str());
    if (prefs.monospaceFontFamily)
        webkit_settings_set_monospace_font_family(impl.settings, prefs.monospaceFontFamily->c_str());
    webkit_settings_set_zoom_text_only(impl.settings, TRUE);

    // Each view has its own engine content manager, fed by the (possibly shared)
    // controller, so that its own pagination rules and its messages stay its own.
    impl.manager = webkit_user_content_manager_new();
    if (related) {
        impl.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related->impl().view,
            "user-content-manager", impl.manager, "settings", impl.settings, nullptr));
    } else {
        impl.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
            "user-content-manager", impl.manager, "settings", impl.settings, nullptr));
    }
    g_object_ref_sink(impl.view);
    g_object_set_data(G_OBJECT(impl.view), "os-web-view-impl", &impl);
    // The engine may spawn the pool's processes as soon as a view exists;
    // from here on its sandbox paths are fixed.
    OsWebProcessPoolNoteWebProcessStarted(*impl.pool);
    if (!prefs.drawsBackground) {
        GdkRGBA clear { 0, 0, 0, 0 };
        webkit_web_view_set_background_color(impl.view, &clear);
    }
    impl.cancellable = g_cancellable_new();

    g_signal_connect(impl.view, "decide-policy", G_CALLBACK(Impl::onDecidePolicy), &impl);
    g_signal_connect(impl.view, "load-changed", G_CALLBACK(Impl::onLoadChanged), &impl);
    g_signal_connect(impl.view, "load-failed", G_CALLBACK(Impl::onLoadFailed), &impl);
    g_signal_connect(impl.view, "web-process-terminated", G_CALLBACK(Impl::onWebProcessTerminated), &impl);
    g_signal_connect(impl.view, "script-dialog", G_CALLBACK(Impl::onScriptDialog), &impl);
    g_signal_connect(impl.view, "permission-request", G_CALLBACK(Impl::onPermissionRequest), &impl);
    g_signal_connect(impl.view, "context-menu", G_CALLBACK(Impl::onContextMenu), &impl);
    g_signal_connect(impl.view, "enter-fullscreen", G_CALLBACK(Impl::onEnterFullscreen), &impl);
    g_signal_connect(impl.view, "leave-fullscreen", G_CALLBACK(Impl::onLeaveFullscreen), &impl);
    g_signal_connect(impl.view, "create", G_CALLBACK(Impl::onCreate), &impl);
    g_signal_connect(impl.view, "close", G_CALLBACK(Impl::onClose), &impl);

    impl.sink = std::make_shared<OsUserContentControllerSink>();
    impl.sink->manager = impl.manager;
    impl.sink->view = webView;
    Impl* implPtr = &impl;
    impl.sink->restoreOwnStyleSheets = [implPtr] { implPtr->restorePaginationSheet(); };
    impl.sink->restoreOwnScripts = [implPtr] { implPtr->restoreSentinelScript(); };
    std::string sizeSource = std::string(R"JS((() => {
    let scheduled = false;
    const post = () => {
        scheduled = false;
        const se = document.scrollingElement || document.documentElement;
        if (se) window.webkit.messageHandlers.)JS") + osWebViewContentSizeMessage + R"JS(.postMessage({ width: se.scrollWidth, height: se.scrollHeight });
    };
    const schedule = () => { if (!scheduled) { scheduled = true; requestAnimationFrame(post); } };
    const start = () => {
        const observer = new ResizeObserver(schedule);
        observer.observe(document.documentElement);
        if (document.body) observer.observe(document.body);
        window.addEventListener('load', schedule);
    };
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true }); else start();
})();)JS";
    impl.sizeScript = webkit_user_script_new_for_world(sizeSource.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, osWebViewPrivateWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(impl.manager, impl.sizeScript);
    g_signal_connect(impl.manager, (std::string("script-message-received::") + osWebViewContentSizeMessage).c_str(),
        G_CALLBACK(Impl::onContentSizeMessage), &impl);
    webkit_user_content_manager_register_script_message_handler_in_world(impl.manager, osWebViewContentSizeMessage, osWebViewPrivateWorld);
    OsUserContentControllerAttach(*impl.controller, impl.sink);

    impl.offscreen = gtk_offscreen_window_new();
    int width = std::max(1, int(std::lround(frame.size.width)));
    int height = std::max(1, int(std::lround(frame.size.height)));
    gtk_window_set_default_size(GTK_WINDOW(impl.offscreen), width, height);
    gtk_widget_set_size_request(GTK_WIDGET(impl.view), width, height);
    gtk_container_add(GTK_CONTAINER(impl.offscreen), GTK_WIDGET(impl.view));
    gtk_widget_show_all(impl.offscreen);
    return {};
}

OsWebView::~OsWebView()
{
    auto& impl = *m_impl;
    if (impl.cancellable)
        g_cancellable_cancel(impl.cancellable);
    impl.failAllPending(OsWebMakeError(OsWebError::WebViewInvalidated, "the web view went away"));
    impl.cancelSchemeTasks();
    impl.endLoad();
    if (impl.view) {
        g_signal_handlers_disconnect_by_data(impl.view, &impl);
        g_object_set_data(G_OBJECT(impl.view), "os-web-view-impl", nullptr);
        webkit_web_view_stop_loading(impl.view);
    }
    if (impl.manager)
        g_signal_handlers_disconnect_by_data(impl.manager, &impl);
    if (impl.controller && impl.sink)
        OsUserContentControllerDetach(*impl.controller, impl.sink.get());
    if (impl.paginationSheet)
        webkit_user_style_sheet_unref(impl.paginationSheet);
    if (impl.sentinelScript)
        webkit_user_script_unref(impl.sentinelScript);
    if (impl.sizeScript)
        webkit_user_script_unref(impl.sizeScript);
    if (impl.offscreen)
        gtk_widget_destroy(impl.offscreen);
    if (impl.view) {
        gtk_widget_destroy(GTK_WIDGET(impl.view));
        g_object_unref(impl.view);
    }
    if (impl.manager)
        g_object_unref(impl.manager);
    if (impl.settings)
        g_object_unref(impl.settings);
    if (impl.cancellable)
        g_object_unref(impl.cancellable);
}

std::shared_ptr<OsWebView> OsWebViewFromEngine(WebKitWebView* view)
{
    auto* impl = static_cast<OsWebView::Impl*>(g_object_get_data(G_OBJECT(view), "os-web-view-impl"));
    return impl ? impl->weakSelf.lock() : nullptr;
}

void OsWebViewNoteSchemeTask(OsWebView& view, std::shared_ptr<OsURLSchemeTask> task, std::shared_ptr<OsURLSchemeHandler> handler)
{
    auto& impl = view.impl();
    std::erase_if(impl.schemeTasks, [](auto const& held) { return OsURLSchemeTaskIsDone(*held); });
    impl.schemeTasks.push_back(task);
    std::weak_ptr<OsWebView> weakView = impl.weakSelf;
    std::weak_ptr<OsURLSchemeTask> weakTask = task;
    std::weak_ptr<OsURLSchemeHandler> weakHandler = handler;
    OsURLSchemeTaskSetInternalCancellationHandler(*task, [weakView, weakTask, weakHandler] {
        auto view = weakView.lock();
        auto task = weakTask.lock();
        auto handler = weakHandler.lock();
        if (view && task && handler)
            handler->stopURLSchemeTask(*view, task);
    });
}

void* OsWebViewGtkWidget(OsWebView& view)
{
    return view.impl().view;
}

void OsWebViewReturnWidgetOffscreen(OsWebView& view)
{
    auto& impl = view.impl();
    GtkWidget* widget = GTK_WIDGET(impl.view);
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (parent == impl.offscreen)
        return;
    if (parent)
        gtk_container_remove(GTK_CONTAINER(parent), widget);
    // The off-screen window takes the size the view has now.
    int width = std::max(1, int(std::lround(impl.frame.size.width)));
    int height = std::max(1, int(std::lround(impl.frame.size.height)));
    gtk_widget_set_size_request(widget, width, height);
    gtk_window_set_default_size(GTK_WINDOW(impl.offscreen), width, height);
    gtk_window_resize(GTK_WINDOW(impl.offscreen), width, height);
    gtk_container_add(GTK_CONTAINER(impl.offscreen), widget);
    gtk_widget_show_all(impl.offscreen);
}

OsWebViewConfiguration const& OsWebView::configuration() const { return m_impl->configuration; }
std::shared_ptr<OsUserContentController> OsWebView::userContentController() const { return m_impl->controller; }
std::string const& OsWebView::identifier() const { return m_impl->identifier; }
void OsWebView::setFrame(OsRect frame)
{
    if (!std::isfinite(frame.size.width) || !std::isfinite(frame.size.height) || frame.size.width < 0 || frame.size.height < 0
        || frame.size.width > 100000 || frame.size.height > 100000) {
        osWebViewLog().error("Ignored an invalid frame for {}", OsPublic(m_impl->identifier));
        return;
    }
    OsView::setFrame(frame);
    engineWidgetFollowsBounds();
}

void OsWebView::layoutSubviews()
{
    OsView::layoutSubviews();
    engineWidgetFollowsBounds();
}

void OsWebView::engineWidgetFollowsBounds()
{
    OsSize size = bounds().size;
    if (!std::isfinite(size.width) || !std::isfinite(size.height))
        return;
    size.width = std::clamp(size.width, 0.0, 100000.0);
    size.height = std::clamp(size.height, 0.0, 100000.0);
    bool resized = size != m_impl->frame.size;
    m_impl->frame = OsRect(frame().origin, size);
    if (!resized || !m_impl->view)
        return;
    int width = std::max(1, int(std::lround(size.width)));
    int height = std::max(1, int(std::lround(size.height)));
    gtk_widget_set_size_request(GTK_WIDGET(m_impl->view), width, height);
    if (gtk_widget_get_parent(GTK_WIDGET(m_impl->view)) == m_impl->offscreen) {
        gtk_window_set_default_size(GTK_WINDOW(m_impl->offscreen), width, height);
        gtk_window_resize(GTK_WINDOW(m_impl->offscreen), width, height);
    }
    if (m_impl->paginationMode != OsWebPaginationMode::Unpaginated)
        setPaginationMode(m_impl->paginationMode);
}

void* OsWebView::contributedNativeWidget() const
{
    return m_impl->view;
}

void OsWebView::contributedNativeWidgetWasReleased()
{
    if (m_impl->view)
        OsWebViewReturnWidgetOffscreen(*this);
}

void OsWebView::updateContributedSnapshot(std::function<void()> done)
{
    takeSnapshot(std::nullopt, [done = std::move(done)](OsResult<OsImage>) {
        OsRenderer::noteDisplayChanged();
        if (done)
            done();
    });
}

void OsWebView::setNavigationDelegate(std::weak_ptr<OsWebNavigationDelegate> delegate) { m_impl->navigationDelegate = std::move(delegate); }
std::shared_ptr<OsWebNavigationDelegate> OsWebView::navigationDelegate() const { return m_impl->navDelegate(); }
void OsWebView::setUIDelegate(std::weak_ptr<OsWebUIDelegate> delegate) { m_impl->uiDelegate = std::move(delegate); }
std::shared_ptr<OsWebUIDelegate> OsWebView::uiDelegate() const { return m_impl->ui(); }

void OsWebView::loadURL(std::string const& url)
{
    OS_ASSERT_MAIN_THREAD();
    m_impl->cancelSchemeTasks();
    m_impl->beginLoad();
    webkit_web_view_load_uri(m_impl->view, url.c_str());
}

void OsWebView::loadHTMLString(std::string const& html, std::string const& baseURL)
{
    OS_ASSERT_MAIN_THREAD();
    m_impl->cancelSchemeTasks();
    m_impl->beginLoad();
    webkit_web_view_load_html(m_impl->view, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

void OsWebView::loadData(OsData const& data, std::string const& mimeType, std::string const& encoding, std::string const& baseURL)
{
    OS_ASSERT_MAIN_THREAD();
    m_impl->cancelSchemeTasks();
    m_impl->beginLoad();
    GBytes* bytes = g_bytes_new(data.data(), data.size());
    webkit_web_view_load_bytes(m_impl->view, bytes, mimeType.empty() ? nullptr : mimeType.c_str(),
        encoding.empty() ? nullptr : encoding.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
    g_bytes_unref(bytes);
}

OsStatus OsWebView::loadFileURL(std::string const& fileURL, std::string const& readAccessFolder)
{
    OS_ASSERT_MAIN_THREAD();
    auto parsed = OsURL::parse(fileURL);
    if (!parsed || !parsed->isFileURL())
        return OsWebMakeError(OsWebError::InvalidArgument, "not a file URL");
    if (!osWebViewPathInside(parsed->filePath(), readAccessFolder))
        return OsError(OsPlatformError::NotPermitted, "the file lies outside the folder it may read");
    std::error_code ec;
    auto folder = std::filesystem::weakly_canonical(readAccessFolder, ec).string();
    if (std::find(m_impl->fileReadAccessFolders.begin(), m_impl->fileReadAccessFolders.end(), folder) == m_impl->fileReadAccessFolders.end())
        m_impl->fileReadAccessFolders.push_back(folder);
    m_impl->cancelSchemeTasks();
    m_impl->beginLoad();
    webkit_web_view_load_uri(m_impl->view, fileURL.c_str());
    return {};
}

void OsWebView::reload()
{
    m_impl->cancelSchemeTasks();
    webkit_web_view_reload(m_impl->view);
}

void OsWebView::reloadFromOrigin()
{
    m_impl->cancelSchemeTasks();
    webkit_web_view_reload_bypass_cache(m_impl->view);
}

void OsWebView::stopLoading()
{
    webkit_web_view_stop_loading(m_impl->view);
    // The engine tells scheme handlers nothing when a load stops.
    m_impl->cancelSchemeTasks();
}

bool OsWebView::canGoBack() const { return webkit_web_view_can_go_back(m_impl->view); }
void OsWebView::goBack() { webkit_web_view_go_back(m_impl->view); }

std::string OsWebView::url() const
{
    char const* uri = webkit_web_view_get_uri(m_impl->view);
    return uri ? uri : "";
}

std::string OsWebView::title() const
{
    char const* title = webkit_web_view_get_title(m_impl->view);
    return title ? title : "";
}

bool OsWebView::isLoading() const { return webkit_web_view_is_loading(m_impl->view); }
double OsWebView::estimatedProgress() const { return webkit_web_view_get_estimated_load_progress(m_impl->view); }

void OsWebView::terminateWebProcess()
{
    webkit_web_view_terminate_web_process(m_impl->view);
}

bool OsWebView::isWebProcessRunning() const { return m_impl->webProcessRunning; }

// --- evaluation ------------------------------------------------------------

namespace {

struct OsWebEvalCall {
    std::shared_ptr<OsWebPendingCall<OsWebEvaluationResult>> pending;
    bool isAsyncCall;
};

void osWebEvalDone(GObject* object, GAsyncResult* result, gpointer data)
{
    auto* call = static_cast<OsWebEvalCall*>(data);
    GError* error = nullptr;
    JSCValue* value = call->isAsyncCall
        ? webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), result, &error)
        : webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
    if (!value) {
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            call->pending->fail(OsWebMakeError(OsWebError::WebViewInvalidated, "the web view went away"));
        else
            call->pending->fail(OsWebErrorFromGError(error, OsWebError::Unknown));
    } else {
        auto converted = OsWebValueFromJSC(value);
        if (!converted) {
            call->pending->fail(converted.error());
        } else if (!*converted) {
            OsError noValue = OsWebMakeError(OsWebError::JavaScriptExceptionOccurred, "The script produced no value");
            noValue.userInfo().set(OsWebJavaScriptNoValueKey, true);
            call->pending->fail(noValue);
        } else {
            call->pending->finish(std::move(**converted));
        }
        g_object_unref(value);
    }
    if (error)
        g_error_free(error);
    delete call;
}

} // namespace

void OsWebView::evaluateJavaScript(std::string const& script, OsWebEvaluationCompletion completion)
{
    evaluateJavaScript(script, OsContentWorld::pageWorld(), std::move(completion));
}

void OsWebView::evaluateJavaScript(std::string const& script, OsContentWorld const& world, OsWebEvaluationCompletion completion)
{
    OS_ASSERT_MAIN_THREAD();
    auto pending = m_impl->makePending<OsWebEvaluationResult>(completion ? std::move(completion) : [](OsWebEvaluationResult) { });
    webkit_web_view_evaluate_javascript(m_impl->view, script.c_str(), gssize(script.size()),
        world.isPageWorld() ? nullptr : world.name().c_str(), nullptr, m_impl->cancellable, osWebEvalDone,
        new OsWebEvalCall { pending, false });
}

void OsWebView::callAsyncJavaScript(std::string const& functionBody, OsDictionary const& arguments, OsContentWorld const& world,
    OsWebEvaluationCompletion completion)
{
    OS_ASSERT_MAIN_THREAD();
    auto pending = m_impl->makePending<OsWebEvaluationResult>(completion ? std::move(completion) : [](OsWebEvaluationResult) { });
    // Arguments travel as one JSON text and are unpacked into the body's
    // parameters; only checked identifiers (the caller's names) reach the source.
    std::string prologue;
    GVariant* parameters = nullptr;
    if (!arguments.empty()) {
        std::string names;
        for (auto const& [name, value] : arguments) {
            if (!osWebViewIsIdentifier(name))
                return pending->fail(OsWebMakeError(OsWebError::InvalidArgument, "argument name is not an identifier: " + name));
            names += (names.empty() ? "" : ", ") + name;
        }
        auto json = OsJSONSerialize(OsValue(arguments));
        if (!json)
            return pending->fail(OsWebMakeError(OsWebError::InvalidArgument, json.error().localizedDescription()));
        prologue = "const { " + names + " } = JSON.parse(__osArguments);\n";
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&builder, "{sv}", "__osArguments", g_variant_new_string(json->c_str()));
        parameters = g_variant_builder_end(&builder);
    }
    std::string body = prologue + functionBody;
    webkit_web_view_call_async_javascript_function(m_impl->view, body.c_str(), gssize(body.size()), parameters,
        world.isPageWorld() ? nullptr : world.name().c_str(), nullptr, m_impl->cancellable, osWebEvalDone,
        new OsWebEvalCall { pending, true });
}

// --- pagination and geometry -------------------------------------------------

OsWebPaginationMode OsWebView::paginationMode() const { return m_impl->paginationMode; }
double OsWebView::pageLength() const { return m_impl->pageLength; }
double OsWebView::gapBetweenPages() const { return m_impl->gap; }
int64_t OsWebView::pageCount() const { return m_impl->pageCount; }

namespace {

// Puts the current rules on the shown page at once: the user sheet only
// restyles live, so the root's layout is forced again before measuring.
constexpr char const* osWebViewRelayoutScript = R"JS(
const root = document.documentElement;
if (root) {
    const display = root.style.getPropertyValue('display');
    const priority = root.style.getPropertyPriority('display');
    root.style.setProperty('display', 'none', 'important');
    void root.offsetHeight;
    if (display) root.style.setProperty('display', display, priority); else root.style.removeProperty('display');
    void root.offsetHeight;
}
return true;
)JS";

constexpr char const* osWebViewMeasureScript = R"JS(
const root = document.documentElement;
const body = document.body;
const se = document.scrollingElement || root;
const result = { width: se ? se.scrollWidth : 0, height: se ? se.scrollHeight : 0, x: window.scrollX, y: window.scrollY,
                 pages: 0 };
if (mode === 0 || !root || !body) return result;
let s = document.getElementById(sentinelID);
if (!s) {
    s = document.createElement('div');
    s.id = sentinelID;
    s.setAttribute('aria-hidden', 'true');
}
if (s.parentNode !== body || body.lastElementChild !== s) body.appendChild(s);
const r = s.getBoundingClientRect();
const stride = pageLength + gap;
let index;
if (mode === 1) index = (r.left + window.scrollX) / stride;
else if (mode === 2) index = (pageLength - (r.right + window.scrollX)) / stride;
else if (mode === 3) index = (r.top + window.scrollY) / stride;
else index = (pageLength - (r.bottom + window.scrollY)) / stride;
result.pages = Math.round(index) + 1;
result.width = se.scrollWidth;
result.height = se.scrollHeight;
return result;
)JS";

} // namespace

void OsWebView::setPaginationMode(OsWebPaginationMode mode)
{
    OS_ASSERT_MAIN_THREAD();
    m_impl->paginationMode = mode;
    if (mode == OsWebPaginationMode::Unpaginated)
        m_impl->pageCount = 0;
    if (!m_impl->replacePaginationSheet())
        return;
    // The shown page takes the rules at once.
    callAsyncJavaScript(osWebViewRelayoutScript, {}, OsContentWorld::world(osWebViewPrivateWorld), nullptr);
}

void OsWebView::setPageLength(double length)
{
    if (!std::isfinite(length) || length < 0 || length > osWebViewMaxContentExtent) {
        osWebViewLog().error("Ignored page length {} for {}", length, OsPublic(m_impl->identifier));
        return;
    }
    m_impl->pageLength = length;
    setPaginationMode(m_impl->paginationMode);
}

void OsWebView::setGapBetweenPages(double gap)
{
    if (!std::isfinite(gap) || gap < 0 || gap > osWebViewMaxContentExtent) {
        osWebViewLog().error("Ignored page gap {} for {}", gap, OsPublic(m_impl->identifier));
        return;
    }
    m_impl->gap = gap;
    setPaginationMode(m_impl->paginationMode);
}

void OsWebView::updatePageCount(std::function<void(OsResult<int64_t>)> completion)
{
    OS_ASSERT_MAIN_THREAD();
    OsDictionary arguments {
        { "mode", int64_t(m_impl->paginationMode) },
        { "pageLength", m_impl->effectivePageLength() },
        { "gap", m_impl->gap },
        { "sentinelID", osWebViewSentinelID },
    };
    std::weak_ptr<OsWebView> weak = weakAs<OsWebView>();
    callAsyncJavaScript(osWebViewMeasureScript, arguments, OsContentWorld::world(osWebViewPrivateWorld),
        [weak, completion = std::move(completion)](OsWebEvaluationResult result) {
            auto view = weak.lock();
            if (!view)
                return completion ? completion(OsWebMakeError(OsWebError::WebViewInvalidated, "the web view went away")) : void();
            if (!result)
                return completion ? completion(result.error()) : void();
            auto& impl = view->impl();
            auto width = OsWebFiniteNumber((*result)["width"], osWebViewMaxContentExtent);
            auto height = OsWebFiniteNumber((*result)["height"], osWebViewMaxContentExtent);
            auto x = OsWebFiniteNumber((*result)["x"], osWebViewMaxContentExtent);
            auto y = OsWebFiniteNumber((*result)["y"], osWebViewMaxContentExtent);
            auto pages = OsWebFiniteNumber((*result)["pages"], double(osWebViewMaxPages));
            if (!width || !height || !x || !y || !pages || *width < 0 || *height < 0 || *pages < 0) {
                osWebViewLog().error("Page measurement of {} gave unusable numbers", OsPublic(impl.identifier));
                return completion ? completion(OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, "unusable page measurement")) : void();
            }
            impl.contentOffset = { *x, *y };
            impl.noteContentSize({ *width, *height });
            if (impl.paginationMode != OsWebPaginationMode::Unpaginated)
                impl.pageCount = int64_t(*pages);
            if (completion)
                completion(impl.pageCount);
        });
}

void OsWebView::scrollToPage(int64_t pageIndex, std::function<void(OsStatus)> completion)
{
    double stride = m_impl->effectivePageLength() + m_impl->gap;
    double position = double(std::max<int64_t>(0, pageIndex)) * stride;
    OsPoint offset;
    switch (m_impl->paginationMode) {
    case OsWebPaginationMode::RightToLeft: offset = { -position, 0 }; break;
    case OsWebPaginationMode::TopToBottom: offset = { 0, position }; break;
    case OsWebPaginationMode::BottomToTop: offset = { 0, -position }; break;
    default: offset = { position, 0 }; break;
    }
    setContentOffset(offset, std::move(completion));
}

OsSize OsWebView::contentSize() const { return m_impl->contentSize; }
std::shared_ptr<OsCurrentValueSubject<OsSize>> const& OsWebView::contentSizes() const { return m_impl->contentSizes; }
OsPoint OsWebView::contentOffset() const { return m_impl->contentOffset; }

void OsWebView::setContentOffset(OsPoint offset, std::function<void(OsStatus)> completion)
{
    OS_ASSERT_MAIN_THREAD();
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || std::fabs(offset.x) > osWebViewMaxContentExtent
        || std::fabs(offset.y) > osWebViewMaxContentExtent) {
        if (completion)
            OsDispatchQueue::main()->async([completion] { completion(OsWebMakeError(OsWebError::InvalidArgument, "invalid offset")); });
        return;
    }
    std::weak_ptr<OsWebView> weak = weakAs<OsWebView>();
    callAsyncJavaScript("window.scrollTo(x, y); return [window.scrollX, window.scrollY];", { { "x", offset.x }, { "y", offset.y } },
        OsContentWorld::world(osWebViewPrivateWorld), [weak, completion](OsWebEvaluationResult result) {
            auto view = weak.lock();
            OsStatus status;
            if (!result) {
                status = result.error();
            } else if (view) {
                auto x = OsWebFiniteNumber((*result)[0], osWebViewMaxContentExtent);
                auto y = OsWebFiniteNumber((*result)[1], osWebViewMaxContentExtent);
                if (x && y)
                    view->impl().contentOffset = { *x, *y };
                else
                    status = OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, "unusable scroll offset");
            }
            if (completion)
                completion(status);
        });
}

void OsWebView::updateScrollGeometry(std::function<void(OsStatus)> completion)
{
    OsDictionary arguments {
        { "mode", int64_t(0) },
        { "pageLength", m_impl->effectivePageLength() },
        { "gap", m_impl->gap },
        { "sentinelID", osWebViewSentinelID },
    };
    std::weak_ptr<OsWebView> weak = weakAs<OsWebView>();
    callAsyncJavaScript(osWebViewMeasureScript, arguments, OsContentWorld::world(osWebViewPrivateWorld),
        [weak, completion = std::move(completion)](OsWebEvaluationResult result) {
            auto view = weak.lock();
            OsStatus status;
            if (!result) {
                status = result.error();
            } else if (view) {
                auto width = OsWebFiniteNumber((*result)["width"], osWebViewMaxContentExtent);
                auto height = OsWebFiniteNumber((*result)["height"], osWebViewMaxContentExtent);
                auto x = OsWebFiniteNumber((*result)["x"], osWebViewMaxContentExtent);
                auto y = OsWebFiniteNumber((*result)["y"], osWebViewMaxContentExtent);
                if (width && height && x && y && *width >= 0 && *height >= 0) {
                    view->impl().contentOffset = { *x, *y };
                    view->impl().noteContentSize({ *width, *height });
                } else {
                    status = OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, "unusable scroll geometry");
                }
            }
            if (completion)
                completion(status);
        });
}

OsPoint OsWebView::convertPointFromContent(OsPoint point) const
{
    double zoom = m_impl->pageZoom;
    return { (point.x - m_impl->contentOffset.x) * zoom, (point.y - m_impl->contentOffset.y) * zoom };
}

OsPoint OsWebView::convertPointToContent(OsPoint point) const
{
    double zoom = m_impl->pageZoom;
    return { point.x / zoom + m_impl->contentOffset.x, point.y / zoom + m_impl->contentOffset.y };
}

OsRect OsWebView::convertRectFromContent(OsRect rect) const
{
    double zoom = m_impl->pageZoom;
    return OsRect(convertPointFromContent(rect.origin), { rect.size.width * zoom, rect.size.height * zoom });
}

OsRect OsWebView::convertRectToContent(OsRect rect) const
{
    double zoom = m_impl->pageZoom;
    return OsRect(convertPointToContent(rect.origin), { rect.size.width / zoom, rect.size.height / zoom });
}

void OsWebView::doAfterNextPresentationUpdate(std::function<void(OsStatus)> completion)
{
    callAsyncJavaScript("await new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))); return true;", {},
        OsContentWorld::world(osWebViewPrivateWorld), [completion = std::move(completion)](OsWebEvaluationResult result) {
            if (!completion)
                return;
            completion(result ? OsStatus() : OsStatus(result.error()));
        });
}

double OsWebView::textZoomFactor() const { return m_impl->textZoom; }
double OsWebView::pageZoom() const { return m_impl->pageZoom; }

void OsWebView::setTextZoomFactor(double factor)
{
    if (!std::isfinite(factor) || factor <= 0 || factor > 20) {
        osWebViewLog().error("Ignored text zoom {} for {}", factor, OsPublic(m_impl->identifier));
        return;
    }
    m_impl->textZoom = factor;
    m_impl->applyZoom();
}

void OsWebView::setPageZoom(double zoom)
{
    if (!std::isfinite(zoom) || zoom <= 0 || zoom > 20) {
        osWebViewLog().error("Ignored page zoom {} for {}", zoom, OsPublic(m_impl->identifier));
        return;
    }
    m_impl->pageZoom = zoom;
    m_impl->applyZoom();
}

// --- snapshots ---------------------------------------------------------------

namespace {

OsResult<OsImage> osWebSnapshotFromSurface(cairo_surface_t* surface, std::optional<OsRect> rect)
{
    int width = 0;
    int height = 0;
    double scaleX = 1, scaleY = 1;
    cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
    cairo_surface_t* image = surface;
    bool owned = false;
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE
        && cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
    } else {
        double x1, y1, x2, y2;
        cairo_t* probe = cairo_create(surface);
        cairo_clip_extents(probe, &x1, &y1, &x2, &y2);
        cairo_destroy(probe);
        width = int(std::lround((x2 - x1) * scaleX));
        height = int(std::lround((y2 - y1) * scaleY));
        image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_surface_set_device_scale(image, scaleX, scaleY);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        owned = true;
    }
    cairo_surface_flush(image);
    int x0 = 0, y0 = 0, w = width, h = height;
    if (rect) {
        OsRect pixels(rect->origin.x * scaleX, rect->origin.y * scaleY, rect->size.width * scaleX, rect->size.height * scaleY);
        OsRect clipped = pixels.integral().intersection(OsRect(0, 0, width, height));
        if (clipped.isNull() || clipped.isEmpty()) {
            if (owned)
                cairo_surface_destroy(image);
            return OsWebMakeError(OsWebError::InvalidArgument, "the snapshot rectangle lies outside the view");
        }
        x0 = int(clipped.minX());
        y0 = int(clipped.minY());
        w = int(clipped.width());
        h = int(clipped.height());
    }
    auto bitmap = OsBitmap::make(w, h);
    unsigned char const* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int row = 0; row < h; ++row)
        std::memcpy(bitmap->pixels.data() + size_t(row) * bitmap->stride, data + size_t(row + y0) * stride + size_t(x0) * 4, size_t(w) * 4);
    OsImage snapshot = OsImage::imageWithBitmap(std::move(bitmap), scaleX);
    if (owned)
        cairo_surface_destroy(image);
    return snapshot;
}

struct OsWebSnapshotCall {
    std::weak_ptr<OsWebView> view;
    std::optional<OsRect> rect;
    std::shared_ptr<OsWebPendingCall<OsResult<OsImage>>> pending;
};

} // namespace

void OsWebView::takeSnapshot(std::optional<OsRect> rect, OsWebSnapshotCompletion completion)
{
    OS_ASSERT_MAIN_THREAD();
    auto pending = m_impl->makePending<OsResult<OsImage>>(completion ? std::move(completion) : [](OsResult<OsImage>) { });
    if (rect && (!std::isfinite(rect->origin.x) || !std::isfinite(rect->origin.y) || !std::isfinite(rect->size.width)
                    || !std::isfinite(rect->size.height))) {
        return pending->fail(OsWebMakeError(OsWebError::InvalidArgument, "invalid snapshot rectangle"));
    }
    webkit_web_view_get_snapshot(m_impl->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, m_impl->cancellable,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            auto* call = static_cast<OsWebSnapshotCall*>(data);
            GError* error = nullptr;
            cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), result, &error);
            if (!surface) {
                call->pending->fail(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)
                        ? OsWebMakeError(OsWebError::WebViewInvalidated, "the web view went away")
                        : OsWebMakeError(OsWebError::SnapshotFailed, error ? error->message : "snapshot failed"));
            } else {
                if (auto view = call->view.lock()) {
                    auto whole = osWebSnapshotFromSurface(surface, std::nullopt);
                    if (whole)
                        view->impl().lastSnapshot = *whole;
                }
                call->pending->finish(osWebSnapshotFromSurface(surface, call->rect));
                cairo_surface_destroy(surface);
            }
            if (error)
                g_error_free(error);
            delete call;
        },
        new OsWebSnapshotCall { weakAs<OsWebView>(), rect, pending });
}

std::optional<OsImage> OsWebView::lastSnapshot() const { return m_impl->lastSnapshot; }
