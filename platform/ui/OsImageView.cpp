#include "OsImageView.h"

#include "OsClock.h"
#include "OsGraphicsContext.h"
#include "OsRenderer.h"

#include <cmath>

std::shared_ptr<OsImageView> OsImageView::create(std::optional<OsImage> image, OsRect frame)
{
    if (frame == OsRectZero && image)
        frame = { 0, 0, image->size().width, image->size().height };
    std::shared_ptr<OsImageView> view(new OsImageView(frame));
    view->m_image = std::move(image);
    return view;
}

void OsImageView::setImage(std::optional<OsImage> image)
{
    m_image = std::move(image);
    setNeedsDisplay();
}

void OsImageView::setHighlightedImage(std::optional<OsImage> image)
{
    m_highlightedImage = std::move(image);
    setNeedsDisplay();
}

void OsImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setNeedsDisplay();
}

OsSize OsImageView::sizeThatFits(OsSize) const
{
    return m_image ? m_image->size() : OsSize {};
}

void OsImageView::drawRect(OsGraphicsContext& context, OsRect const& bounds)
{
    auto const& image = (m_highlighted && m_highlightedImage) ? m_highlightedImage : m_image;
    if (!image || image->isEmpty())
        return;
    OsRect rect = OsRectForContentMode(contentMode(), image->size(), bounds);
    if (contentMode() == OsViewContentMode::ScaleAspectFill)
        context.clipToRect(bounds);
    context.drawImage(*image, rect, OsRenderer::resolvedColor(tintColor()));
}

void OsImageView::appendDumpAttributes(std::string& out) const
{
    OsView::appendDumpAttributes(out);
    if (m_image && !m_image->isEmpty())
        out += " image=" + dumpNumber(m_image->size().width) + "x" + dumpNumber(m_image->size().height);
}

std::shared_ptr<OsActivityIndicatorView> OsActivityIndicatorView::create(OsActivityIndicatorViewStyle style)
{
    double side = style == OsActivityIndicatorViewStyle::Large ? 37 : 20;
    std::shared_ptr<OsActivityIndicatorView> view(new OsActivityIndicatorView({ 0, 0, side, side }));
    view->m_style = style;
    view->setHidden(true);
    return view;
}

OsActivityIndicatorView::~OsActivityIndicatorView()
{
    if (m_animating)
        OsRenderer::endContinuousRedraw();
}

void OsActivityIndicatorView::setActivityIndicatorViewStyle(OsActivityIndicatorViewStyle style)
{
    m_style = style;
    setNeedsDisplay();
}

void OsActivityIndicatorView::setColor(std::optional<OsColor> color)
{
    m_color = color;
    setNeedsDisplay();
}

void OsActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    if (!m_animating)
        setHidden(hides);
}

void OsActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    OsRenderer::beginContinuousRedraw();
    setHidden(false);
}

void OsActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    OsRenderer::endContinuousRedraw();
    if (m_hidesWhenStopped)
        setHidden(true);
    setNeedsDisplay();
}

OsSize OsActivityIndicatorView::sizeThatFits(OsSize) const
{
    double side = m_style == OsActivityIndicatorViewStyle::Large ? 37 : 20;
    return { side, side };
}

void OsActivityIndicatorView::drawRect(OsGraphicsContext& context, OsRect const& bounds)
{
    constexpr int spokes = 8;
    double side = std::min(bounds.width(), bounds.height());
    if (side <= 0)
        return;
    OsColor color = OsRenderer::resolvedColor(m_color.value_or(OsColor::secondaryLabelColor()));
    // One turn a second; the leading spoke is darkest, the trailing ones fade.
    int phase = 0;
    if (m_animating) {
        double seconds = OsToSeconds(OsClock::now().time_since_epoch());
        phase = int(std::floor(std::fmod(seconds, 1.0) * spokes));
    }
    double outer = side / 2, inner = side * 0.22, width = std::max(1.5, side * 0.09);
    for (int i = 0; i < spokes; ++i) {
        double angle = -M_PI / 2 + i * 2 * M_PI / spokes;
        int age = ((phase - i) % spokes + spokes) % spokes;
        double alpha = m_animating ? 1.0 - age * 0.8 / spokes : 0.35 + 0.65 * (i == 0);
        OsBezierPath spoke;
        spoke.moveTo({ bounds.midX() + inner * std::cos(angle), bounds.midY() + inner * std::sin(angle) });
        spoke.lineTo({ bounds.midX() + (outer - width / 2) * std::cos(angle), bounds.midY() + (outer - width / 2) * std::sin(angle) });
        spoke.lineWidth = width;
        spoke.lineCap = OsLineCap::Round;
        context.setStrokeColor(color.withAlphaComponent(color.alpha * alpha));
        context.strokePath(spoke);
    }
}

void OsActivityIndicatorView::appendDumpAttributes(std::string& out) const
{
    OsView::appendDumpAttributes(out);
    if (m_animating)
        out += " animating";
}
