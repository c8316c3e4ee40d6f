#pragma once

#include "BEJavascriptProvider.h"
#include "OsURL.h"

#include <memory>
#include <string>

// Installs the external-frame script in every frame at document start, with
// the placeholder page that held-back frames show.
class BEExternalIframeJS : public BEJavascriptProvider {
public:
    // The placeholder's data URL and the authorisation link come from the
    // external-resources controller that owns them.
    static std::shared_ptr<BEExternalIframeJS> create(std::optional<std::string> placeholderDataURL, std::optional<OsURL> authorizationURL);

    std::optional<std::string> anyFrameJavascript(BEJavascriptInjectionTime) const override;
    std::optional<std::string> anyFrameJavascriptURL(BEJavascriptInjectionTime) const override;

    std::string preApprovalToLoadScriptForURL(OsURL const&) const;
    std::string postApprovalToLoadScript() const { return "__folira_external_iframe.refreshWithoutBlocker();"; }
    std::optional<OsURL> urlForExternalIframeAuthorization() const { return m_authorizationURL; }

private:
    BEExternalIframeJS() = default;
    std::optional<std::string> m_placeholderDataURL;
    std::optional<OsURL> m_authorizationURL;
};
