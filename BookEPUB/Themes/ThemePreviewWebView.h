#pragma once

#include "OsGeometry.h"
#include "OsObject.h"
#include "OsResult.h"

#include <functional>
#include <memory>
#include <string>

class OsWebView;

// The web view that shows the theme editor's preview page. The page is the
// book's own text, so the view runs no script, follows no link and loads
// nothing from elsewhere: it shows the page it is given and nothing more.
class ThemePreviewWebView : public OsObject {
public:
    static OsResult<std::shared_ptr<ThemePreviewWebView>> create(OsRect frame);
    ~ThemePreviewWebView() override;

    std::shared_ptr<OsWebView> const& webView() const { return m_webView; }
    // Shows the page; the completion runs once, on the main queue, when it
    // has loaded (or failed to).
    void loadPreviewHTML(std::string const& html, std::function<void(OsStatus)> completion = nullptr);
    int64_t refusedNavigations() const;

    struct Delegate;

private:
    ThemePreviewWebView() = default;
    std::shared_ptr<OsWebView> m_webView;
    std::shared_ptr<Delegate> m_delegate;
};
