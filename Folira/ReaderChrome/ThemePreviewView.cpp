#include "ThemePreviewView.h"

#include "OsLog.h"
#include "OsView.h"
#include "OsWebView.h"
#include "ThemePreviewWebView.h"

namespace WebViewDetail {

// Holds the preview (and its navigation policy) for as long as the toolkit
// keeps the view, and gives the web view the whole of its bounds.
class PreviewHostView : public OsView {
public:
    static std::shared_ptr<PreviewHostView> create()
    {
        auto host = std::shared_ptr<PreviewHostView>(new PreviewHostView());
        auto preview = ThemePreviewWebView::create(OsRect(0, 0, 1, 1));
        if (!preview) {
            OsLog("com.kestrane.Folira", "WebView").error("Could not create the theme preview: %s", preview.error().description().c_str());
            return host;
        }
        host->m_preview = *preview;
        host->addSubview(host->m_preview->webView());
        host->setClipsToBounds(true);
        return host;
    }

    void layoutSubviews() override
    {
        if (m_preview)
            m_preview->webView()->setFrame(bounds());
    }

    void update(std::string const& markup, double textZoom)
    {
        if (!m_preview)
            return;
        if (m_preview->webView()->textZoomFactor() != textZoom)
            m_preview->webView()->setTextZoomFactor(textZoom);
        // A page is loaded when it changes; loading the same page on every
        // layout would restart the page for nothing.
        if (markup != m_markup || !m_loaded) {
            m_markup = markup;
            m_loaded = true;
            m_preview->loadPreviewHTML(markup);
        }
    }

private:
    PreviewHostView() : OsView(OsRect {}) { }
    std::shared_ptr<ThemePreviewWebView> m_preview;
    std::string m_markup;
    bool m_loaded { false };
};

}

OsDeclView WebView::body(OsDeclContext&) const
{
    auto binding = text;
    double zoom = fontSize;
    return OsDeclViewRepresentable(
        "ThemePreviewWebView", [] { return WebViewDetail::PreviewHostView::create(); },
        [binding, zoom](OsView& view) {
            static_cast<WebViewDetail::PreviewHostView&>(view).update(binding ? binding.value() : std::string(), zoom);
        });
}
