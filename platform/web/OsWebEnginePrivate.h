#pragma once

// Private to the web engine's sources: the engine's own headers.

#include "OsWebTypes.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

class OsWebView;

// Starts GTK once, on the main thread; false when no display can be opened.
bool OsWebEngineEnsureToolkit();

// A script value as a platform value. Empty optional for undefined; errors
// (code 5) for values with no platform form (functions, symbols, nesting
// deeper than 64 levels).
OsResult<std::optional<OsValue>> OsWebValueFromJSC(JSCValue*);
// A platform value as a script value of the context.
JSCValue* OsWebValueToJSC(JSCContext*, OsValue const&);
// An engine error as ours: script exceptions become code 4 with message, line
// and source under the user-info keys.
OsError OsWebErrorFromGError(GError const*, OsWebError fallback);

// The platform view of an engine view, if it is ours and alive.
std::shared_ptr<OsWebView> OsWebViewFromEngine(WebKitWebView*);

// Pool internals the view needs.
WebKitWebContext* OsWebProcessPoolContext(class OsWebProcessPool&);
void OsWebProcessPoolEnsureScheme(class OsWebProcessPool&, std::string const& scheme);
void OsWebProcessPoolNoteWebProcessStarted(class OsWebProcessPool&);

// Controller internals: attach an engine content manager to a controller
// (the controller keeps it in step until detached).
struct OsUserContentControllerSink {
    WebKitUserContentManager* manager { nullptr };
    std::weak_ptr<OsWebView> view;
    // Re-adds the view's own sheets after the controller rebuilt the manager's sheets.
    std::function<void()> restoreOwnStyleSheets;
    // The same for the view's own scripts after the scripts were rebuilt.
    std::function<void()> restoreOwnScripts;
};
void OsUserContentControllerAttach(class OsUserContentController&, std::shared_ptr<OsUserContentControllerSink>);
void OsUserContentControllerDetach(class OsUserContentController&, OsUserContentControllerSink const*);

WebKitUserContentFilter* OsContentRuleListFilter(class OsContentRuleList&);

// Scheme tasks: a view remembers its live tasks, to cancel them when its
// loads stop, and tells the handler once a task is cancelled.
void OsWebViewNoteSchemeTask(OsWebView&, std::shared_ptr<class OsURLSchemeTask>, std::shared_ptr<class OsURLSchemeHandler>);
void OsURLSchemeTaskCancel(class OsURLSchemeTask&);
void OsURLSchemeTaskSetInternalCancellationHandler(class OsURLSchemeTask&, std::function<void()>);
bool OsURLSchemeTaskIsDone(class OsURLSchemeTask&);
