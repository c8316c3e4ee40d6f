#include "BEFixedLayoutWKWebView.h"

#include "BookEPUBLog.h"

#include <charconv>
#include <cmath>

OsResult<std::shared_ptr<BEFixedLayoutWKWebView>> BEFixedLayoutWKWebView::create(OsRect frame, OsWebViewConfiguration configuration)
{
    auto webView = std::shared_ptr<BEFixedLayoutWKWebView>(new BEFixedLayoutWKWebView);
    TRY(BEWKWebView::setUpBookWebView(webView, frame, std::move(configuration)));
    return webView;
}

std::string BEFixedLayoutWKWebView::numberText(double value)
{
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return "0";
    return std::string(buffer, end);
}

double BEFixedLayoutWKWebView::be_initialScale() const
{
    OsSize view = frame().size;
    double scale = 0;
    if (m_fixedLayoutSize.width > 0)
        scale = view.width / m_fixedLayoutSize.width;
    if (m_fixedLayoutSize.height > 0 && scale * m_fixedLayoutSize.height < view.height)
        scale = view.height / m_fixedLayoutSize.height;
    if (scale < m_minScale)
        scale = m_minScale;
    if (!(scale < m_maxScale))
        scale = m_maxScale;
    return scale;
}

OsDictionary BEFixedLayoutWKWebView::be_viewportArgumentsAtScale(double scale) const
{
    m_currentInitialScaleString = numberText(scale);
    return OsDictionary {
        { "initial-scale", m_currentInitialScaleString },
        { "width", numberText(m_fixedLayoutSize.width) },
        { "height", numberText(m_fixedLayoutSize.height) },
        { "user-scalable", "no" },
        { "minimum-scale", numberText(m_minScale) },
        { "maximum-scale", numberText(m_maxScale) },
        { "shrink-to-fit", "yes" },
    };
}

OsDictionary BEFixedLayoutWKWebView::be_viewportArguments() const { return be_viewportArgumentsAtScale(be_initialScale()); }

void BEFixedLayoutWKWebView::overrideViewport(OsDictionary arguments, double scale)
{
    m_appliedViewportArguments = std::move(arguments);
    if (std::isfinite(scale) && scale > 0)
        setPageZoom(scale);
}

void BEFixedLayoutWKWebView::be_applyMetaViewportOverridesForFixedLayoutSize(OsSize size)
{
    if (size.width > 0 && size.height > 0) {
        m_fixedLayoutSize = size;
        m_minScale = 0.01;
        m_maxScale = 10;
    }
    double scale = be_initialScale();
    overrideViewport(be_viewportArgumentsAtScale(scale), scale);
}

void BEFixedLayoutWKWebView::be_applyViewportArgumentsIfNeeded()
{
    double scale = be_initialScale();
    if (numberText(scale) == m_currentInitialScaleString)
        return;
    overrideViewport(be_viewportArgumentsAtScale(scale), scale);
}

void BEFixedLayoutWKWebView::setFrame(OsRect frame)
{
    // The engine resizes in one step; the viewport follows at once.
    BEWKWebView::setFrame(frame);
    be_applyViewportArgumentsIfNeeded();
}

OsRect BEFixedLayoutWKWebView::be_visibleContentRectForZoom(OsRect base) const
{
    double zoom = pageZoom();
    OsSize content = contentSize();
    OsRect whole { {}, content };
    if (zoom == 1)
        return whole;
    OsRect shown { { contentOffset().x / zoom, contentOffset().y / zoom }, { bounds().size.width / zoom, bounds().size.height / zoom } };
    (void)base;
    OsRect visible = shown.intersection(whole);
    BookEPUBLog().debug("{{WebViewLifeCycle}} webView new visibleFrame {{{}, {}, {}, {}}} at scale {}", visible.origin.x, visible.origin.y,
        visible.size.width, visible.size.height, zoom);
    return visible;
}

double be_scale(OsWebView& webView)
{
    if (auto* fixed = dynamic_cast<BEFixedLayoutWKWebView*>(&webView))
        return fixed->be_initialScale();
    return 1;
}
