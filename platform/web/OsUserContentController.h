#pragma once

#include "OsObject.h"
#include "OsWebTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class OsContentRuleList;
class OsWebView;
struct OsUserContentControllerSink;

// Handlers of script messages. A page posts with
// `window.webkit.messageHandlers.NAME.postMessage(body)` in the handler's world.
class OsScriptMessageHandler {
public:
    virtual ~OsScriptMessageHandler() = default;
    // `webView` is the view whose page posted (empty once it went away).
    virtual void userContentControllerDidReceiveScriptMessage(std::weak_ptr<OsWebView> webView, OsWebScriptMessage const&) = 0;
};

// A handler whose posts return a promise in the page: the reply is called
// exactly once, with a value (resolves) or an error text (rejects).
class OsScriptMessageHandlerWithReply {
public:
    virtual ~OsScriptMessageHandlerWithReply() = default;
    using Reply = std::function<void(OsResult<OsValue>)>;
    virtual void userContentControllerDidReceiveScriptMessage(std::weak_ptr<OsWebView> webView, OsWebScriptMessage const&,
        Reply reply) = 0;
};

// User scripts, style sheets, script-message handlers and content-rule lists
// shared by the web views it is configured on. Changes reach every attached
// view; scripts and sheets apply from the next load, rule lists too.
// Main thread only. Handlers are held strongly until removed.
class OsUserContentController : public OsObject {
public:
    static std::shared_ptr<OsUserContentController> create();
    ~OsUserContentController() override;

    void addUserScript(OsUserScript);
    std::vector<OsUserScript> const& userScripts() const;
    void removeAllUserScripts();
    // Removes the scripts of one world only.
    void removeAllUserScripts(OsContentWorld const&);

    void addUserStyleSheet(OsUserStyleSheet);
    std::vector<OsUserStyleSheet> const& userStyleSheets() const;
    void removeAllUserStyleSheets();
    // Removes the style sheets of one world only.
    void removeAllUserStyleSheets(OsContentWorld const&);
    // Puts these sheets in place of the world's current ones in one step;
    // the views' pages restyle once, and not at all when nothing changed.
    void replaceUserStyleSheets(OsContentWorld const&, std::vector<OsUserStyleSheet>);

    // Registers NAME in the world. Fails with code 13 (InvalidArgument) when the
    // name is empty or already registered in that world.
    OsStatus addScriptMessageHandler(std::shared_ptr<OsScriptMessageHandler>, OsContentWorld const&, std::string const& name);
    OsStatus addScriptMessageHandlerWithReply(std::shared_ptr<OsScriptMessageHandlerWithReply>, OsContentWorld const&,
        std::string const& name);
    void removeScriptMessageHandler(std::string const& name, OsContentWorld const&);
    void removeAllScriptMessageHandlers();
    bool hasScriptMessageHandler(std::string const& name, OsContentWorld const&) const;

    void addContentRuleList(std::shared_ptr<OsContentRuleList>);
    void removeContentRuleList(std::shared_ptr<OsContentRuleList> const&);
    void removeAllContentRuleLists();
    std::vector<std::shared_ptr<OsContentRuleList>> contentRuleLists() const;

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    OsUserContentController();
    std::unique_ptr<Impl> m_impl;
};
