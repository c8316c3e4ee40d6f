#include "OsGraphicsContext.h"

#include "OsCairoPrivate.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

cairo_operator_t OsCairoOperatorForBlendMode(OsBlendMode mode)
{
    switch (mode) {
    case OsBlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case OsBlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case OsBlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case OsBlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case OsBlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case OsBlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case OsBlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case OsBlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case OsBlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case OsBlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case OsBlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case OsBlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case OsBlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case OsBlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case OsBlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case OsBlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case OsBlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case OsBlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case OsBlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case OsBlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
    case OsBlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
    case OsBlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case OsBlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case OsBlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case OsBlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case OsBlendMode::XOR: return CAIRO_OPERATOR_XOR;
    case OsBlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
    case OsBlendMode::PlusDarker: return CAIRO_OPERATOR_OVER;
    }
    return CAIRO_OPERATOR_OVER;
}

namespace OsGraphicsContextDetail {
// One piece of a sliced image: source pixels (sx, sy, sw, sh) onto the
// destination rect. Along a tiled axis the piece repeats at its own size
// (pixels / scale points); otherwise it stretches to fill.
static void paintPiece(cairo_t* cr, cairo_surface_t* surface, double scale, double sx, double sy, double sw, double sh,
    double dx, double dy, double dw, double dh, bool tileX, bool tileY, std::optional<OsColor> const& tint, double alpha)
{
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    // The piece on its own, so that filtering never blends in the pixels
    // of its neighbours.
    cairo_surface_t* piece = cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(piece);
    cairo_pattern_set_extend(pattern, tileX || tileY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, tileX ? scale : sw / dw, tileY ? scale : sh / dh);
    cairo_matrix_translate(&matrix, -dx, -dy);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    if (tint) {
        OsCairoSetSourceColor(cr, *tint, alpha);
        cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(piece);
    cairo_restore(cr);
}
} // namespace OsGraphicsContextDetail

void OsCairoDrawImage(cairo_t* cr, OsImage const& image, OsRect const& rect, std::optional<OsColor> const& tintIn, double alpha)
{
    if (image.isEmpty() || rect.isEmpty())
        return;
    std::optional<OsColor> tint;
    if (image.drawsAsTemplate())
        tint = image.tintColor() ? image.tintColor() : tintIn ? tintIn : OsColor::tintColor();
    cairo_surface_t* surface = OsCairoSurfaceForBitmap(*image.bitmap());
    OsEdgeInsets caps = image.capInsets();
    bool sliced = (caps.top > 0 || caps.left > 0 || caps.bottom > 0 || caps.right > 0)
        && image.imageOrientation() == OsImageOrientation::Up;
    if (!sliced) {
        cairo_save(cr);
        cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
        cairo_clip(cr);
        OsCairoTransformForImage(cr, image, rect.minX(), rect.minY(), rect.width(), rect.height());
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        if (tint) {
            OsCairoSetSourceColor(cr, *tint, alpha);
            cairo_mask(cr, pattern);
        } else {
            cairo_set_source(cr, pattern);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
    } else {
        // Nine pieces: corners keep their size; edges and the middle tile
        // or stretch as the image's resizing mode says. Caps wider than the
        // destination shrink in proportion.
        double s = image.scale();
        double pw = image.pixelWidth(), ph = image.pixelHeight();
        double fitX = caps.left + caps.right > rect.width() ? rect.width() / (caps.left + caps.right) : 1;
        double fitY = caps.top + caps.bottom > rect.height() ? rect.height() / (caps.top + caps.bottom) : 1;
        bool tile = image.resizingMode() == OsImageResizingMode::Tile;
        double sx[4] = { 0, caps.left * s, pw - caps.right * s, pw };
        double sy[4] = { 0, caps.top * s, ph - caps.bottom * s, ph };
        double dx[4] = { rect.minX(), rect.minX() + caps.left * fitX, rect.maxX() - caps.right * fitX, rect.maxX() };
        double dy[4] = { rect.minY(), rect.minY() + caps.top * fitY, rect.maxY() - caps.bottom * fitY, rect.maxY() };
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                OsGraphicsContextDetail::paintPiece(cr, surface, s, sx[column], sy[row], sx[column + 1] - sx[column],
                    sy[row + 1] - sy[row], dx[column], dy[row], dx[column + 1] - dx[column], dy[row + 1] - dy[row],
                    tile && column == 1, tile && row == 1, tint, alpha);
            }
        }
    }
    cairo_surface_destroy(surface);
}

OsGraphicsContext::OsGraphicsContext(cairo_t* cr)
    : m_cairo(cr)
{
}

OsGraphicsContext::~OsGraphicsContext() = default;

void OsGraphicsContext::saveGState()
{
    cairo_save(m_cairo);
    m_stack.emplace_back(m_fill, m_stroke, m_alpha);
}

void OsGraphicsContext::restoreGState()
{
    if (m_stack.empty())
        return;
    cairo_restore(m_cairo);
    std::tie(m_fill, m_stroke, m_alpha) = m_stack.back();
    m_stack.pop_back();
}

void OsGraphicsContext::translateBy(OsFloat x, OsFloat y) { cairo_translate(m_cairo, x, y); }
void OsGraphicsContext::scaleBy(OsFloat sx, OsFloat sy) { cairo_scale(m_cairo, sx, sy); }
void OsGraphicsContext::rotateBy(OsFloat angle) { cairo_rotate(m_cairo, angle); }

void OsGraphicsContext::concatTransform(OsAffineTransform const& t)
{
    cairo_matrix_t matrix { t.a, t.b, t.c, t.d, t.tx, t.ty };
    cairo_transform(m_cairo, &matrix);
}

void OsGraphicsContext::setFillColor(OsColor const& color) { m_fill = color; }
void OsGraphicsContext::setStrokeColor(OsColor const& color) { m_stroke = color; }
void OsGraphicsContext::setLineWidth(OsFloat width) { cairo_set_line_width(m_cairo, width); }
void OsGraphicsContext::setAlpha(OsFloat alpha) { m_alpha = std::clamp(alpha, 0.0, 1.0); }
void OsGraphicsContext::setBlendMode(OsBlendMode mode) { cairo_set_operator(m_cairo, OsCairoOperatorForBlendMode(mode)); }

void OsGraphicsContext::fillRect(OsRect const& rect)
{
    cairo_rectangle(m_cairo, rect.minX(), rect.minY(), rect.width(), rect.height());
    OsCairoSetSourceColor(m_cairo, m_fill, m_alpha);
    cairo_fill(m_cairo);
}

void OsGraphicsContext::strokeRect(OsRect const& rect)
{
    cairo_rectangle(m_cairo, rect.minX(), rect.minY(), rect.width(), rect.height());
    OsCairoSetSourceColor(m_cairo, m_stroke, m_alpha);
    cairo_stroke(m_cairo);
}

void OsGraphicsContext::clearRect(OsRect const& rect)
{
    cairo_save(m_cairo);
    cairo_set_operator(m_cairo, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(m_cairo, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_fill(m_cairo);
    cairo_restore(m_cairo);
}

void OsGraphicsContext::addPath(OsBezierPath const& path)
{
    cairo_new_path(m_cairo);
    for (auto const& segment : path.segments()) {
        switch (segment.element) {
        case OsBezierPath::Element::MoveTo:
            cairo_move_to(m_cairo, segment.points[0].x, segment.points[0].y);
            break;
        case OsBezierPath::Element::LineTo:
            cairo_line_to(m_cairo, segment.points[0].x, segment.points[0].y);
            break;
        case OsBezierPath::Element::CurveTo:
            cairo_curve_to(m_cairo, segment.points[0].x, segment.points[0].y, segment.points[1].x, segment.points[1].y,
                segment.points[2].x, segment.points[2].y);
            break;
        case OsBezierPath::Element::Close:
            cairo_close_path(m_cairo);
            break;
        }
    }
    cairo_set_fill_rule(m_cairo, path.usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

void OsGraphicsContext::fillPath(OsBezierPath const& path)
{
    addPath(path);
    OsCairoSetSourceColor(m_cairo, m_fill, m_alpha);
    cairo_fill(m_cairo);
}

void OsGraphicsContext::strokePath(OsBezierPath const& path)
{
    addPath(path);
    cairo_save(m_cairo);
    cairo_set_line_width(m_cairo, path.lineWidth);
    cairo_set_line_cap(m_cairo, path.lineCap == OsLineCap::Round ? CAIRO_LINE_CAP_ROUND
            : path.lineCap == OsLineCap::Square                  ? CAIRO_LINE_CAP_SQUARE
                                                                 : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cairo, path.lineJoin == OsLineJoin::Round ? CAIRO_LINE_JOIN_ROUND
            : path.lineJoin == OsLineJoin::Bevel                    ? CAIRO_LINE_JOIN_BEVEL
                                                                    : CAIRO_LINE_JOIN_MITER);
    cairo_set_dash(m_cairo, path.lineDash.data(), int(path.lineDash.size()), 0);
    OsCairoSetSourceColor(m_cairo, m_stroke, m_alpha);
    cairo_stroke(m_cairo);
    cairo_restore(m_cairo);
}

void OsGraphicsContext::clipToRect(OsRect const& rect)
{
    cairo_rectangle(m_cairo, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(m_cairo);
}

void OsGraphicsContext::clipToPath(OsBezierPath const& path)
{
    addPath(path);
    cairo_clip(m_cairo);
}

void OsGraphicsContext::clipToMask(OsRect const& rect, OsImage const& mask)
{
    // Cairo has no mask clip: draw the mask's alpha into a group later. Here
    // the clip is the mask's bounds; the renderer composites masks itself.
    clipToRect(rect);
    (void)mask;
}

void OsGraphicsContext::drawImage(OsImage const& image, OsRect const& rect, std::optional<OsColor> tint)
{
    OsCairoDrawImage(m_cairo, image, rect, tint, m_alpha);
}

namespace OsGraphicsContextDetail {
static void addStops(cairo_pattern_t* pattern, std::vector<OsColor> const& colors, std::vector<OsFloat> const& locations, double alpha)
{
    for (size_t i = 0; i < colors.size(); ++i) {
        double offset = i < locations.size() ? locations[i] : (colors.size() > 1 ? double(i) / (colors.size() - 1) : 0);
        auto const& c = colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, offset, c.red, c.green, c.blue, c.alpha * alpha);
    }
}
} // namespace OsGraphicsContextDetail

void OsGraphicsContext::drawLinearGradient(std::vector<OsColor> const& colors, std::vector<OsFloat> const& locations, OsPoint start, OsPoint end)
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    OsGraphicsContextDetail::addStops(pattern, colors, locations, m_alpha);
    cairo_set_source(m_cairo, pattern);
    cairo_paint(m_cairo);
    cairo_pattern_destroy(pattern);
}

void OsGraphicsContext::drawRadialGradient(std::vector<OsColor> const& colors, std::vector<OsFloat> const& locations, OsPoint center, OsFloat radius)
{
    cairo_pattern_t* pattern = cairo_pattern_create_radial(center.x, center.y, 0, center.x, center.y, radius);
    OsGraphicsContextDetail::addStops(pattern, colors, locations, m_alpha);
    cairo_set_source(m_cairo, pattern);
    cairo_paint(m_cairo);
    cairo_pattern_destroy(pattern);
}

struct OsImageContext::Impl {
    cairo_surface_t* surface { nullptr };
    cairo_t* cairo { nullptr };
};

OsImageContext::OsImageContext(OsSize size, double scale, bool opaque)
    : m_impl(std::make_unique<Impl>())
    , m_size(size)
    , m_scale(scale > 0 ? scale : 1)
{
    int width = std::max(1, int(std::ceil(size.width * m_scale)));
    int height = std::max(1, int(std::ceil(size.height * m_scale)));
    m_impl->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    m_impl->cairo = cairo_create(m_impl->surface);
    if (opaque) {
        cairo_set_source_rgb(m_impl->cairo, 1, 1, 1);
        cairo_paint(m_impl->cairo);
    }
    cairo_scale(m_impl->cairo, m_scale, m_scale);
    m_context = std::make_unique<OsGraphicsContext>(m_impl->cairo);
}

OsImageContext::~OsImageContext()
{
    m_context.reset();
    cairo_destroy(m_impl->cairo);
    cairo_surface_destroy(m_impl->surface);
}

OsImage OsImageContext::image() const
{
    return OsImage::imageWithBitmap(OsBitmapFromSurface(m_impl->surface), m_scale);
}
