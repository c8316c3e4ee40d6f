#pragma once

#include "OsURL.h"
#include "OsUserContentController.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

// Registers a script-message handler through a proxy that holds it weakly, so
// that the web view's controller never keeps the handler (a navigation
// handler, a reader controller) alive. A message that arrives after the
// handler went away is dropped.
OsStatus be_addScriptMessageHandler(OsUserContentController&, std::shared_ptr<OsScriptMessageHandler> handler,
    std::string const& name, OsContentWorld const& world = OsContentWorld::pageWorld());

class BEWKUserContentControllerScriptMessageHandlerProxy : public OsScriptMessageHandler {
public:
    explicit BEWKUserContentControllerScriptMessageHandlerProxy(std::weak_ptr<OsScriptMessageHandler> handler)
        : m_handler(std::move(handler))
    {
    }
    void userContentControllerDidReceiveScriptMessage(std::weak_ptr<OsWebView> webView, OsWebScriptMessage const&) override;

private:
    std::weak_ptr<OsScriptMessageHandler> m_handler;
};

// Image MIME types the reader treats as images, built once.
std::set<std::string> const& BESupportedImageMimeTypes();
// The same as a compact JSON array; empty when it cannot be written.
std::optional<std::string> const& BESupportedImageMimeTypesJSON();
// Whether the URL's path extension is an image extension (case-sensitive).
bool BEDoesURLPointToAnImageFile(std::string const& url);
bool BEDoesURLPointToUSDZFile(std::string const& url);
bool BEDoesURLPointToAnImageFile(OsURL const&);
bool BEDoesURLPointToUSDZFile(OsURL const&);

// A value attached to an object without keeping the value alive: reads give
// the value while it lives, nothing afterwards. Setting nothing clears the key.
void BESetWeakAssociatedObject(void const* object, std::string const& key, std::weak_ptr<void> value);
std::shared_ptr<void> BEGetWeakAssociatedObject(void const* object, std::string const& key);
