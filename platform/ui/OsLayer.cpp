#include "OsLayer.h"
#include "OsBlurEffectStyleThin.h"

#include "OsCairoPrivate.h"
#include "OsRenderer.h"
#include "OsView.h"

#include <algorithm>
#include <cmath>

OsRect OsRectForContentMode(OsViewContentMode mode, OsSize content, OsRect const& rect)
{
    double w = content.width, h = content.height;
    if (w <= 0 || h <= 0)
        return rect;
    switch (mode) {
    case OsViewContentMode::ScaleToFill:
    case OsViewContentMode::Redraw:
        return rect;
    case OsViewContentMode::ScaleAspectFit:
    case OsViewContentMode::ScaleAspectFill: {
        double sx = rect.width() / w, sy = rect.height() / h;
        double s = mode == OsViewContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        return { rect.midX() - w * s / 2, rect.midY() - h * s / 2, w * s, h * s };
    }
    case OsViewContentMode::Center: return { rect.midX() - w / 2, rect.midY() - h / 2, w, h };
    case OsViewContentMode::Top: return { rect.midX() - w / 2, rect.minY(), w, h };
    case OsViewContentMode::Bottom: return { rect.midX() - w / 2, rect.maxY() - h, w, h };
    case OsViewContentMode::Left: return { rect.minX(), rect.midY() - h / 2, w, h };
    case OsViewContentMode::Right: return { rect.maxX() - w, rect.midY() - h / 2, w, h };
    case OsViewContentMode::TopLeft: return { rect.minX(), rect.minY(), w, h };
    case OsViewContentMode::TopRight: return { rect.maxX() - w, rect.minY(), w, h };
    case OsViewContentMode::BottomLeft: return { rect.minX(), rect.maxY() - h, w, h };
    case OsViewContentMode::BottomRight: return { rect.maxX() - w, rect.maxY() - h, w, h };
    }
    return rect;
}

OsMaterial OsMaterial::forStyle(OsBlurEffectStyle style)
{
    OsMaterial material;
    auto tint = [](double lightWhite, double lightAlpha, double darkWhite, double darkAlpha) {
        return OsColor::dynamicColor(OsColor::colorWithWhite(lightWhite, lightAlpha), OsColor::colorWithWhite(darkWhite, darkAlpha));
    };
    switch (style) {
    case OsBlurEffectStyle::ExtraLight: material.tint = OsColor::colorWithWhite(0.97, 0.8); break;
    case OsBlurEffectStyle::Light: material.tint = OsColor::colorWithWhite(0.97, 0.6); break;
    case OsBlurEffectStyle::Dark: material.tint = OsColor::colorWithWhite(0.11, 0.73); break;
    case OsBlurEffectStyle::Regular: material.tint = tint(0.97, 0.6, 0.11, 0.73); break;
    case OsBlurEffectStyle::Prominent: material.tint = tint(0.97, 0.8, 0.11, 0.8); break;
    case OsBlurEffectStyle::SystemUltraThinMaterial: material.tint = tint(1, 0.35, 0.1, 0.35); break;
    case OsBlurEffectStyle::SystemThinMaterial: material.tint = tint(1, 0.55, 0.1, 0.55); break;
    case OsBlurEffectStyle::SystemMaterial: material.tint = tint(1, 0.7, 0.1, 0.7); break;
    case OsBlurEffectStyle::SystemThickMaterial: material.tint = tint(1, 0.85, 0.1, 0.85); break;
    case OsBlurEffectStyle::SystemChromeMaterial: material.tint = tint(0.97, 0.75, 0.12, 0.75); break;
    }
    // The thin materials fixed to one appearance (OsBlurEffectStyleThin.h).
    if (style == OsBlurEffectStyleSystemThinMaterialLight)
        material.tint = OsColor::colorWithWhite(1, 0.55);
    else if (style == OsBlurEffectStyleSystemThinMaterialDark)
        material.tint = OsColor::colorWithWhite(0.1, 0.55);
    return material;
}

std::shared_ptr<OsLayer> OsLayer::create()
{
    return std::shared_ptr<OsLayer>(new OsLayer());
}

OsLayer::~OsLayer()
{
    for (auto& sublayer : m_sublayers)
        sublayer->m_superlayer = nullptr;
}

void OsLayer::changed()
{
    OsRenderer::noteDisplayChanged();
}

OsRect OsLayer::frame() const { return m_view ? m_view->frame() : m_frame; }
void OsLayer::setFrame(OsRect frame)
{
    if (m_view)
        return m_view->setFrame(frame);
    m_frame = frame;
    changed();
}
OsRect OsLayer::bounds() const { return m_view ? m_view->bounds() : OsRect({ 0, 0 }, m_frame.size); }

std::optional<OsColor> OsLayer::backgroundColor() const { return m_view ? m_view->backgroundColor() : m_backgroundColor; }
void OsLayer::setBackgroundColor(std::optional<OsColor> color)
{
    if (m_view)
        return m_view->setBackgroundColor(color);
    m_backgroundColor = color;
    changed();
}
double OsLayer::opacity() const { return m_view ? m_view->alpha() : m_opacity; }
void OsLayer::setOpacity(double opacity)
{
    if (m_view)
        return m_view->setAlpha(opacity);
    m_opacity = std::isnan(opacity) ? 0 : std::clamp(opacity, 0.0, 1.0);
    changed();
}
bool OsLayer::isHidden() const { return m_view ? m_view->isHidden() : m_hidden; }
void OsLayer::setHidden(bool hidden)
{
    if (m_view)
        return m_view->setHidden(hidden);
    m_hidden = hidden;
    changed();
}

#define OS_LAYER_SETTER(Name, member, Type) \
    void OsLayer::Name(Type value)          \
    {                                       \
        member = std::move(value);          \
        changed();                          \
    }
OS_LAYER_SETTER(setBorderColor, m_borderColor, std::optional<OsColor>)
OS_LAYER_SETTER(setCornerCurve, m_cornerCurve, OsCornerCurve)
OS_LAYER_SETTER(setMaskedCorners, m_maskedCorners, OsRectCorner)
OS_LAYER_SETTER(setMasksToBounds, m_masksToBounds, bool)
OS_LAYER_SETTER(setShadowColor, m_shadowColor, std::optional<OsColor>)
OS_LAYER_SETTER(setShadowOffset, m_shadowOffset, OsSize)
OS_LAYER_SETTER(setShadowPath, m_shadowPath, std::optional<OsBezierPath>)
OS_LAYER_SETTER(setTransform, m_transform, OsAffineTransform)
OS_LAYER_SETTER(setMask, m_mask, std::shared_ptr<OsLayer>)
OS_LAYER_SETTER(setBlendMode, m_blendMode, OsBlendMode)
OS_LAYER_SETTER(setBackdropMaterial, m_backdrop, std::optional<OsMaterial>)
OS_LAYER_SETTER(setContents, m_contents, std::optional<OsImage>)
OS_LAYER_SETTER(setContentsGravity, m_contentsGravity, OsViewContentMode)
#undef OS_LAYER_SETTER

void OsLayer::setBorderWidth(double width)
{
    m_borderWidth = std::isfinite(width) ? std::max(0.0, width) : 0;
    changed();
}

void OsLayer::setCornerRadius(double radius)
{
    m_cornerRadius = std::isfinite(radius) ? std::max(0.0, radius) : 0;
    changed();
}

void OsLayer::setShadowOpacity(double opacity)
{
    m_shadowOpacity = std::isnan(opacity) ? 0 : std::clamp(opacity, 0.0, 1.0);
    changed();
}

void OsLayer::setShadowRadius(double radius)
{
    m_shadowRadius = std::isfinite(radius) ? std::max(0.0, radius) : 0;
    changed();
}

void OsLayer::setBlurRadius(double radius)
{
    m_blurRadius = std::isfinite(radius) ? std::clamp(radius, 0.0, 200.0) : 0;
    changed();
}

void OsLayer::addSublayer(std::shared_ptr<OsLayer> const& layer)
{
    insertSublayerAtIndex(layer, m_sublayers.size());
}

void OsLayer::insertSublayerAtIndex(std::shared_ptr<OsLayer> const& layer, size_t index)
{
    if (!layer || layer.get() == this || layer->m_view)
        return;
    for (auto* ancestor = m_superlayer; ancestor; ancestor = ancestor->m_superlayer) {
        if (ancestor == layer.get())
            return;
    }
    auto keep = layer;
    layer->removeFromSuperlayer();
    m_sublayers.insert(m_sublayers.begin() + std::min(index, m_sublayers.size()), keep);
    keep->m_superlayer = this;
    changed();
}

void OsLayer::removeFromSuperlayer()
{
    auto* superlayer = m_superlayer;
    if (!superlayer)
        return;
    auto& list = superlayer->m_sublayers;
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto const& l) { return l.get() == this; }), list.end());
    m_superlayer = nullptr;
    changed();
}

OsBezierPath OsLayer::shapePath() const
{
    return OsBezierPath::roundedRect(bounds(), m_cornerRadius, m_maskedCorners, m_cornerCurve == OsCornerCurve::Continuous);
}

std::shared_ptr<OsShapeLayer> OsShapeLayer::create()
{
    return std::shared_ptr<OsShapeLayer>(new OsShapeLayer());
}

void OsShapeLayer::drawInContext(OsGraphicsContext& context, OsRect const&)
{
    if (!path)
        return;
    cairo_t* cr = context.cairoContext();
    OsBezierPath shape = *path;
    shape.usesEvenOddFillRule = evenOddFillRule;
    if (fillColor) {
        context.setFillColor(OsRenderer::resolvedColor(*fillColor));
        context.fillPath(shape);
    }
    if (!strokeColor || lineWidth <= 0 || strokeEnd <= strokeStart)
        return;
    context.addPath(shape);
    cairo_save(cr);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, lineCap == OsLineCap::Round ? CAIRO_LINE_CAP_ROUND : lineCap == OsLineCap::Square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, lineJoin == OsLineJoin::Round ? CAIRO_LINE_JOIN_ROUND : lineJoin == OsLineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
    if (strokeStart > 0 || strokeEnd < 1) {
        // A partial stroke is a dash: off for the start, on for the part.
        cairo_path_t* flat = cairo_copy_path_flat(cr);
        double length = 0, lastX = 0, lastY = 0, startX = 0, startY = 0;
        for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
            auto const& data = flat->data;
            switch (data[i].header.type) {
            case CAIRO_PATH_MOVE_TO: lastX = startX = data[i + 1].point.x; lastY = startY = data[i + 1].point.y; break;
            case CAIRO_PATH_LINE_TO:
                length += std::hypot(data[i + 1].point.x - lastX, data[i + 1].point.y - lastY);
                lastX = data[i + 1].point.x;
                lastY = data[i + 1].point.y;
                break;
            case CAIRO_PATH_CLOSE_PATH: length += std::hypot(startX - lastX, startY - lastY); lastX = startX; lastY = startY; break;
            default: break;
            }
        }
        cairo_path_destroy(flat);
        double start = std::clamp(strokeStart, 0.0, 1.0) * length;
        double end = std::clamp(strokeEnd, 0.0, 1.0) * length;
        double dashes[4] = { 0, start, end - start, length + 1 };
        cairo_set_dash(cr, dashes, 4, 0);
    } else if (!lineDashPattern.empty()) {
        cairo_set_dash(cr, lineDashPattern.data(), int(lineDashPattern.size()), 0);
    }
    OsCairoSetSourceColor(cr, OsRenderer::resolvedColor(*strokeColor));
    cairo_stroke(cr);
    cairo_restore(cr);
}

std::shared_ptr<OsGradientLayer> OsGradientLayer::create()
{
    return std::shared_ptr<OsGradientLayer>(new OsGradientLayer());
}

void OsGradientLayer::drawInContext(OsGraphicsContext& context, OsRect const& bounds)
{
    if (colors.empty())
        return;
    context.saveGState();
    context.clipToRect(bounds);
    OsPoint start { bounds.minX() + startPoint.x * bounds.width(), bounds.minY() + startPoint.y * bounds.height() };
    OsPoint end { bounds.minX() + endPoint.x * bounds.width(), bounds.minY() + endPoint.y * bounds.height() };
    std::vector<OsColor> resolved;
    for (auto const& color : colors)
        resolved.push_back(OsRenderer::resolvedColor(color));
    if (type == OsGradientLayerType::Radial)
        context.drawRadialGradient(resolved, locations, start, std::hypot(end.x - start.x, end.y - start.y));
    else
        context.drawLinearGradient(resolved, locations, start, end);
    context.restoreGState();
}
