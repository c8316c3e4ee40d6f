#include "ThemePreviewView.h"

#include "BEWebViewFactory.h"
#include "OsWebView.h"
#include "ThemePreviewWebView.h"

namespace ThemePreviewViewDetail {

// Holds the preview's web view (and the object that keeps its delegate).
class PreviewHost : public OsView {
public:
    static std::shared_ptr<PreviewHost> create()
    {
        auto host = std::shared_ptr<PreviewHost>(new PreviewHost);
        if (auto preview = BEWebViewFactory::viewConfiguredForThemePreview(); preview && *preview) {
            host->preview = *preview;
            host->addSubview(host->preview->webView());
        }
        return host;
    }
    void layoutSubviews() override
    {
        OsView::layoutSubviews();
        if (preview && preview->webView())
            preview->webView()->setFrame(bounds());
    }
    std::shared_ptr<ThemePreviewWebView> preview;
    int64_t loads { 0 };

private:
    PreviewHost() : OsView(OsRectZero) { }
};

} // namespace ThemePreviewViewDetail

using ThemePreviewViewDetail::PreviewHost;

OsDeclView WebView::body(OsDeclContext&) const
{
    auto markup = text;
    auto zoom = fontSize;
    return OsDeclViewRepresentable("ThemePreviewWebView", [] { return std::static_pointer_cast<OsView>(PreviewHost::create()); },
        [markup, zoom](OsView& view) {
            auto& host = static_cast<PreviewHost&>(view);
            if (!host.preview || !host.preview->webView())
                return;
            // The markup is data: the preview view runs no script from it and
            // refuses navigation away from it.
            host.preview->loadPreviewHTML(markup ? markup.value() : std::string());
            ++host.loads;
            host.preview->webView()->setTextZoomFactor(zoom);
        });
}
