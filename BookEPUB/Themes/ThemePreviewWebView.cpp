#include "ThemePreviewWebView.h"

#include "OsWebNavigation.h"
#include "OsWebView.h"

#include <vector>

struct ThemePreviewWebView::Delegate : OsWebNavigationDelegate {
    int64_t refused { 0 };
    std::vector<std::function<void(OsStatus)>> pending;

    void decidePolicyForNavigationAction(OsWebView&, OsWebNavigationAction const& action,
        std::function<void(OsWebNavigationActionPolicy)> decisionHandler) override
    {
        // Only the page handed to the view itself, never a link, a form or a
        // frame that points elsewhere.
        bool ownPage = action.url == "about:blank" && !action.opensNewWindow && action.navigationType == OsWebNavigationType::Other;
        if (!ownPage)
            ++refused;
        decisionHandler(ownPage ? OsWebNavigationActionPolicy::Allow : OsWebNavigationActionPolicy::Cancel);
    }
    void didFinishNavigation(OsWebView&) override { finish({}); }
    void didFailProvisionalNavigation(OsWebView&, OsError const& error) override { finish(error); }
    void didFailNavigation(OsWebView&, OsError const& error) override { finish(error); }

    void finish(OsStatus status)
    {
        auto completions = std::move(pending);
        pending.clear();
        for (auto const& completion : completions) {
            if (completion)
                completion(status);
        }
    }
};

OsResult<std::shared_ptr<ThemePreviewWebView>> ThemePreviewWebView::create(OsRect frame)
{
    OsWebViewConfiguration configuration;
    // The page's scripts are off; the engine's own reading of the page (tests,
    // accessibility) still works.
    configuration.preferences.pageScriptsEnabled = false;
    configuration.preferences.javaScriptCanOpenWindowsAutomatically = false;
    configuration.preferences.javaScriptCanAccessClipboard = false;
    configuration.preferences.autoLoadImages = false;
    configuration.preferences.textInteractionEnabled = false;
    auto webView = TRY(OsWebView::create(frame, configuration));
    auto preview = std::shared_ptr<ThemePreviewWebView>(new ThemePreviewWebView());
    preview->m_webView = webView;
    preview->m_delegate = std::make_shared<Delegate>();
    webView->setNavigationDelegate(preview->m_delegate);
    return preview;
}

ThemePreviewWebView::~ThemePreviewWebView()
{
    if (m_delegate)
        m_delegate->finish(OsError(OsPlatformError::Cancelled, "the preview went away"));
}

void ThemePreviewWebView::loadPreviewHTML(std::string const& html, std::function<void(OsStatus)> completion)
{
    m_delegate->finish(OsError(OsPlatformError::Cancelled, "a newer preview replaced this one"));
    m_delegate->pending.push_back(std::move(completion));
    m_webView->loadHTMLString(html, "about:blank");
}

int64_t ThemePreviewWebView::refusedNavigations() const
{
    return m_delegate->refused;
}
