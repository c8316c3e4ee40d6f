#include "OsRenderer.h"

#include "OsCairoPrivate.h"
#include "OsGraphicsContext.h"
#include "OsLayer.h"
#include "OsScreen.h"
#include "OsView.h"
#include "OsViewAnimation.h"
#include "OsWindow.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace OsRendererDetail {
static std::atomic<uint64_t> generation { 1 };
static std::atomic<int> continuousRedraws { 0 };
static std::atomic<OsRenderer::ContentlessViewTest> contentlessViewTest { nullptr };
thread_local OsTraitCollection const* currentTraits = nullptr;

struct TraitsScope {
    OsTraitCollection const* saved;
    explicit TraitsScope(OsTraitCollection const& traits) : saved(currentTraits) { currentTraits = &traits; }
    ~TraitsScope() { currentTraits = saved; }
};

static double deviceScale(cairo_t* cr)
{
    double x = 1, y = 0;
    cairo_user_to_device_distance(cr, &x, &y);
    return std::max(0.01, std::hypot(x, y));
}

static OsColor resolve(OsColor const& color)
{
    return OsRenderer::resolvedColor(color);
}

using Body = std::function<void(cairo_t*)>;

// Device-space bounding box of a user-space rect.
static void deviceBox(cairo_t* cr, OsRect const& rect, double& x0, double& y0, double& x1, double& y1)
{
    double xs[4] = { rect.minX(), rect.maxX(), rect.minX(), rect.maxX() };
    double ys[4] = { rect.minY(), rect.minY(), rect.maxY(), rect.maxY() };
    x0 = y0 = INFINITY;
    x1 = y1 = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        x0 = std::min(x0, xs[i]);
        y0 = std::min(y0, ys[i]);
        x1 = std::max(x1, xs[i]);
        y1 = std::max(y1, ys[i]);
    }
}

// The blurred pictures of the last few shadows, by what was blurred: a page
// that slides keeps casting the same shadow, which then costs no blur.
static cairo_surface_t* blurredShadow(cairo_surface_t* unblurred, double radius)
{
    struct Entry {
        size_t hash;
        int width, height;
        double radius;
        cairo_surface_t* blurred;
    };
    static std::mutex lock;
    static std::vector<Entry> entries;
    cairo_surface_flush(unblurred);
    int width = cairo_image_surface_get_width(unblurred);
    int height = cairo_image_surface_get_height(unblurred);
    auto const* data = reinterpret_cast<char const*>(cairo_image_surface_get_data(unblurred));
    size_t hash = std::hash<std::string_view> {}(std::string_view(data, size_t(cairo_image_surface_get_stride(unblurred)) * height));
    {
        std::lock_guard guard(lock);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->hash == hash && it->width == width && it->height == height && it->radius == radius) {
                auto entry = *it;
                entries.erase(it);
                entries.push_back(entry);
                return cairo_surface_reference(entry.blurred);
            }
        }
    }
    OsCairoBlurSurface(unblurred, radius);
    std::lock_guard guard(lock);
    entries.push_back({ hash, width, height, radius, cairo_surface_reference(unblurred) });
    if (entries.size() > 8) {
        cairo_surface_destroy(entries.front().blurred);
        entries.erase(entries.begin());
    }
    return cairo_surface_reference(unblurred);
}

static void drawShadow(cairo_t* cr, OsLayer& layer, OsRect const& bounds, bool hasShape, Body const& body, double opacity)
{
    if (layer.shadowOpacity() <= 0 || !layer.shadowColor() || opacity <= 0)
        return;
    OsColor color = resolve(*layer.shadowColor());
    double radius = layer.shadowRadius();
    OsSize offset = layer.shadowOffset();
    double scale = deviceScale(cr);
    OsGraphicsContext context(cr);
    cairo_save(cr);
    // The blur spreads the shadow by about its radius; keep the work to that area.
    OsRect extent = (layer.shadowPath() ? layer.shadowPath()->bounds() : bounds).offsetBy(offset.width, offset.height).insetBy(-2 * radius - 2, -2 * radius - 2);
    cairo_rectangle(cr, extent.minX(), extent.minY(), extent.width(), extent.height());
    cairo_clip(cr);
    // A wide blur loses nothing at a lower resolution: the shadow is drawn
    // and blurred there and scaled up, which keeps page-sized soft shadows
    // cheap enough for every frame of an animation.
    double deviceRadius = radius * scale;
    int factor = deviceRadius >= 8 ? 4 : deviceRadius >= 4 ? 2 : 1;
    if (factor > 1) {
        // The small picture starts exactly at the extent's corner, not at a
        // whole pixel: a shadow that only moves then draws the same small
        // picture every frame, so its blur is found in the cache. It is
        // scaled up with a bilinear filter anyway, so the fractional place
        // costs nothing.
        double x0, y0, x1, y1;
        deviceBox(cr, extent, x0, y0, x1, y1);
        int width = std::max(1, int(std::ceil((x1 - x0) / factor)));
        int height = std::max(1, int(std::ceil((y1 - y0) / factor)));
        cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* sc = cairo_create(small);
        cairo_matrix_t userToDevice;
        cairo_get_matrix(cr, &userToDevice);
        cairo_matrix_t toSmall;
        cairo_matrix_init_scale(&toSmall, 1.0 / factor, 1.0 / factor);
        cairo_matrix_translate(&toSmall, -x0, -y0);
        cairo_matrix_t combined;
        cairo_matrix_multiply(&combined, &userToDevice, &toSmall);
        cairo_set_matrix(sc, &combined);
        cairo_translate(sc, offset.width, offset.height);
        OsGraphicsContext small_context(sc);
        if (layer.shadowPath() || hasShape) {
            small_context.setFillColor(color.withAlphaComponent(1));
            small_context.fillPath(layer.shadowPath() ? *layer.shadowPath() : layer.shapePath());
        } else {
            body(sc);
            cairo_set_operator(sc, CAIRO_OPERATOR_IN);
            cairo_set_source_rgb(sc, color.red, color.green, color.blue);
            cairo_paint(sc);
        }
        cairo_destroy(sc);
        cairo_surface_t* blurred = blurredShadow(small, deviceRadius / factor);
        cairo_surface_destroy(small);
        cairo_identity_matrix(cr);
        cairo_translate(cr, x0, y0);
        cairo_scale(cr, factor, factor);
        cairo_set_source_surface(cr, blurred, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint_with_alpha(cr, layer.shadowOpacity() * color.alpha * opacity);
        cairo_surface_destroy(blurred);
        cairo_restore(cr);
        return;
    }
    cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
    cairo_translate(cr, offset.width, offset.height);
    if (layer.shadowPath()) {
        context.setFillColor(color.withAlphaComponent(1));
        context.fillPath(*layer.shadowPath());
    } else if (hasShape) {
        context.setFillColor(color.withAlphaComponent(1));
        context.fillPath(layer.shapePath());
    } else {
        // The shadow of whatever the layer draws: its alpha, in the colour.
        body(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_IN);
        cairo_set_source_rgb(cr, color.red, color.green, color.blue);
        cairo_paint(cr);
    }
    cairo_pattern_t* pattern = cairo_pop_group(cr);
    cairo_surface_t* surface = nullptr;
    if (cairo_pattern_get_surface(pattern, &surface) == CAIRO_STATUS_SUCCESS && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE)
        OsCairoBlurSurface(surface, radius * scale);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, layer.shadowOpacity() * color.alpha * opacity);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

static void drawBackdrop(cairo_t* cr, OsLayer& layer, OsRect const& bounds)
{
    auto const& material = *layer.backdropMaterial();
    cairo_surface_t* target = cairo_get_group_target(cr);
    OsBezierPath shape = layer.shapePath();
    OsGraphicsContext context(cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        double x0, y0, x1, y1;
        deviceBox(cr, bounds, x0, y0, x1, y1);
        double scale = std::clamp(material.scale, 0.05, 1.0);
        int width = std::max(1, int(std::ceil((x1 - x0) * scale)));
        int height = std::max(1, int(std::ceil((y1 - y0) * scale)));
        cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* scr = cairo_create(small);
        cairo_scale(scr, scale, scale);
        cairo_set_source_surface(scr, target, -x0, -y0);
        cairo_pattern_set_extend(cairo_get_source(scr), CAIRO_EXTEND_PAD);
        cairo_paint(scr);
        cairo_destroy(scr);
        OsCairoBlurSurface(small, material.blurRadius * scale * deviceScale(cr));
        OsCairoSaturateSurface(small, material.saturation);
        cairo_save(cr);
        context.clipToPath(shape);
        cairo_identity_matrix(cr);
        cairo_translate(cr, x0, y0);
        cairo_scale(cr, 1 / scale, 1 / scale);
        cairo_set_source_surface(cr, small, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(small);
    }
    context.setFillColor(resolve(material.tint));
    context.fillPath(shape);
}

// plus-darker: R = max(0, Sa + Da - Sa*Da - ((Da - D) + (Sa - S))), on
// premultiplied pixels, straight onto the target.
static bool compositePlusDarker(cairo_t* cr, cairo_pattern_t* pattern, double opacity)
{
    cairo_surface_t* source = nullptr;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_pattern_get_surface(pattern, &source) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_surface_flush(source);
    cairo_surface_flush(target);
    double sox, soy, tox, toy;
    cairo_surface_get_device_offset(source, &sox, &soy);
    cairo_surface_get_device_offset(target, &tox, &toy);
    int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
    int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    int ss = cairo_image_surface_get_stride(source), ts = cairo_image_surface_get_stride(target);
    uint8_t* sd = cairo_image_surface_get_data(source);
    uint8_t* td = cairo_image_surface_get_data(target);
    for (int y = 0; y < sh; ++y) {
        int ty = int(std::lround(y - soy + toy));
        if (ty < 0 || ty >= th)
            continue;
        auto* srow = reinterpret_cast<uint32_t*>(sd + size_t(y) * ss);
        auto* trow = reinterpret_cast<uint32_t*>(td + size_t(ty) * ts);
        for (int x = 0; x < sw; ++x) {
            int tx = int(std::lround(x - sox + tox));
            if (tx < 0 || tx >= tw)
                continue;
            uint32_t s = srow[x], d = trow[tx];
            double sa = ((s >> 24) & 0xFF) / 255.0 * opacity;
            if (sa <= 0)
                continue;
            double da = ((d >> 24) & 0xFF) / 255.0;
            double ra = sa + da - sa * da;
            uint32_t out = uint32_t(std::lround(ra * 255)) << 24;
            for (int shift : { 16, 8, 0 }) {
                double sc = ((s >> shift) & 0xFF) / 255.0 * opacity;
                double dc = ((d >> shift) & 0xFF) / 255.0;
                double rc = std::clamp(ra - ((da - dc) + (sa - sc)), 0.0, ra);
                out |= uint32_t(std::lround(rc * 255)) << shift;
            }
            trow[tx] = out;
        }
    }
    cairo_surface_mark_dirty(target);
    return true;
}

static void drawLayerTree(cairo_t* cr, OsLayer& layer);

// Shadow, then the body, grouped when opacity, a blend mode, a mask or a
// blur need its pixels as a whole.
static void composite(cairo_t* cr, OsLayer& layer, OsRect const& bounds, bool hasShape, Body const& body, double opacity)
{
    drawShadow(cr, layer, bounds, hasShape, body, opacity);
    bool grouped = opacity < 1 || layer.blendMode() != OsBlendMode::Normal || layer.mask() || layer.blurRadius() > 0;
    if (!grouped)
        return body(cr);
    cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
    body(cr);
    cairo_pattern_t* content = cairo_pop_group(cr);
    if (layer.blurRadius() > 0) {
        cairo_surface_t* surface = nullptr;
        if (cairo_pattern_get_surface(content, &surface) == CAIRO_STATUS_SUCCESS && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE)
            OsCairoBlurSurface(surface, layer.blurRadius() * deviceScale(cr));
    }
    if (auto mask = layer.mask()) {
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        drawLayerTree(cr, *mask);
        cairo_pattern_t* maskPattern = cairo_pop_group(cr);
        cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
        cairo_set_source(cr, content);
        cairo_mask(cr, maskPattern);
        cairo_pattern_destroy(maskPattern);
        cairo_pattern_destroy(content);
        content = cairo_pop_group(cr);
    }
    cairo_save(cr);
    if (layer.blendMode() == OsBlendMode::PlusDarker && compositePlusDarker(cr, content, opacity)) {
        cairo_restore(cr);
        cairo_pattern_destroy(content);
        return;
    }
    cairo_set_operator(cr, OsCairoOperatorForBlendMode(layer.blendMode()));
    cairo_set_source(cr, content);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
    cairo_pattern_destroy(content);
}

static void applyTransform(cairo_t* cr, OsAffineTransform const& t, OsSize size)
{
    if (t.isIdentity())
        return;
    cairo_translate(cr, size.width / 2, size.height / 2);
    cairo_matrix_t matrix { t.a, t.b, t.c, t.d, t.tx, t.ty };
    cairo_transform(cr, &matrix);
    cairo_translate(cr, -size.width / 2, -size.height / 2);
}

// Background, contents, own drawing, sublayers, children, border.
static void drawBody(cairo_t* cr, OsLayer& layer, OsRect const& bounds, std::optional<OsColor> const& background,
    std::function<void(OsGraphicsContext&)> const& drawOwn, std::function<void(cairo_t*)> const& drawChildren)
{
    OsGraphicsContext context(cr);
    if (layer.backdropMaterial())
        drawBackdrop(cr, layer, bounds);
    bool rounded = layer.cornerRadius() > 0;
    cairo_save(cr);
    if (layer.masksToBounds()) {
        if (rounded)
            context.clipToPath(layer.shapePath());
        else
            context.clipToRect(bounds);
    }
    if (background && background->alpha > 0) {
        context.setFillColor(resolve(*background));
        if (rounded)
            context.fillPath(layer.shapePath());
        else
            context.fillRect(bounds);
    }
    if (auto const& contents = layer.contents(); contents && !contents->isEmpty())
        context.drawImage(*contents, OsRectForContentMode(layer.contentsGravity(), contents->size(), bounds));
    layer.drawInContext(context, bounds);
    if (drawOwn)
        drawOwn(context);
    for (auto const& sublayer : std::vector<std::shared_ptr<OsLayer>>(layer.sublayers()))
        drawLayerTree(cr, *sublayer);
    if (drawChildren)
        drawChildren(cr);
    cairo_restore(cr);
    if (layer.borderWidth() > 0 && layer.borderColor()) {
        // The border lies inside the bounds, above the content.
        double w = layer.borderWidth();
        OsRect inner = bounds.insetBy(w / 2, w / 2);
        if (!inner.isNull()) {
            OsBezierPath border = OsBezierPath::roundedRect(inner, std::max(0.0, layer.cornerRadius() - w / 2), layer.maskedCorners(),
                layer.cornerCurve() == OsCornerCurve::Continuous);
            border.lineWidth = w;
            context.setStrokeColor(resolve(*layer.borderColor()));
            context.strokePath(border);
        }
    }
}

static void drawLayerTree(cairo_t* cr, OsLayer& layer)
{
    if (layer.isHidden() || layer.opacity() <= 0)
        return;
    OsRect frame = layer.frame();
    OsRect bounds = layer.bounds();
    cairo_save(cr);
    cairo_translate(cr, frame.minX(), frame.minY());
    applyTransform(cr, layer.transform(), frame.size);
    auto background = layer.backgroundColor();
    bool hasShape = (background && background->alpha > 0) || layer.borderWidth() > 0;
    composite(cr, layer, bounds, hasShape, [&](cairo_t* c) { drawBody(c, layer, bounds, background, nullptr, nullptr); }, layer.opacity());
    cairo_restore(cr);
}

static void drawViewContent(cairo_t* cr, OsView& view, OsTraitCollection const& inherited, double inheritedAlpha = 1);

// Views are drawn with the values on the screen now: mid-animation, the
// presentation values, not the model's end values.
static void drawViewTree(cairo_t* cr, OsView& view, OsTraitCollection const& inherited, double inheritedAlpha = 1)
{
    if (view.isHidden() || view.presentationAlpha() * inheritedAlpha <= 0.001)
        return;
    OsRect frame = view.presentationFrame();
    cairo_save(cr);
    cairo_translate(cr, frame.minX(), frame.minY());
    applyTransform(cr, view.presentationTransform(), frame.size);
    drawViewContent(cr, view, inherited, inheritedAlpha);
    cairo_restore(cr);
}

// Whether a view's opacity can be applied to what it draws rather than by
// compositing it through a surface of its own: true when everything it
// draws is one fill of its background, or when it draws nothing itself and
// holds one visible subview (which then takes the opacity on). Either way
// nothing it draws overlaps anything else it draws, so the picture is the
// same, without a screen-sized surface for a scrim or a fading page.
static bool opacityFoldsIntoContent(OsView& view, bool hasBackground)
{
    OsLayer& layer = *view.layer();
    auto test = contentlessViewTest.load();
    if (!test || !test(view) || typeid(layer) != typeid(OsLayer) || !layer.sublayers().empty() || layer.mask()
        || layer.blurRadius() > 0 || layer.blendMode() != OsBlendMode::Normal || layer.backdropMaterial()
        || (layer.contents() && !layer.contents()->isEmpty()) || (layer.borderWidth() > 0 && layer.borderColor()))
        return false;
    int visible = 0;
    for (auto const& subview : view.subviews()) {
        if (!subview->isHidden() && subview->presentationAlpha() > 0.001 && ++visible > (hasBackground ? 0 : 1))
            return false;
    }
    return true;
}

// The view at the current origin: its bounds' size from (0, 0).
static void drawViewContent(cairo_t* cr, OsView& view, OsTraitCollection const& inherited, double inheritedAlpha)
{
    OsTraitCollection traits = inherited;
    if (view.overrideUserInterfaceStyle() != OsUserInterfaceStyle::Unspecified)
        traits.userInterfaceStyle = view.overrideUserInterfaceStyle();
    TraitsScope scope(traits);
    OsLayer& layer = *view.layer();
    OsRect bounds = view.presentationBounds();
    OsRect local { 0, 0, bounds.width(), bounds.height() };
    auto background = view.presentationBackgroundColor();
    bool hasShape = (background && background->alpha > 0) || layer.borderWidth() > 0;
    auto drawOwn = [&](OsGraphicsContext& context) {
        if (auto picture = view.contributedSnapshot(); picture && !picture->isEmpty()) {
            context.drawImage(*picture, local);
            return;
        }
        context.saveGState();
        view.drawRect(context, local);
        context.restoreGState();
    };
    double alpha = view.presentationAlpha() * inheritedAlpha;
    bool folds = alpha < 1 && opacityFoldsIntoContent(view, hasShape);
    double childAlpha = folds ? alpha : 1;
    auto drawChildren = [&](cairo_t* c) {
        cairo_save(c);
        cairo_translate(c, -bounds.minX(), -bounds.minY());
        for (auto const& subview : std::vector<std::shared_ptr<OsView>>(view.subviews()))
            drawViewTree(c, *subview, traits, childAlpha);
        cairo_restore(c);
    };
    if (folds) {
        // The shadow keeps the view's opacity; the fill (or the one
        // subview) takes it on directly.
        drawShadow(cr, layer, local, hasShape, [&](cairo_t* c) { drawBody(c, layer, local, background, drawOwn, drawChildren); }, alpha);
        std::optional<OsColor> faded;
        if (background) {
            OsColor resolved = resolve(*background);
            faded = resolved.withAlphaComponent(resolved.alpha * alpha);
        }
        drawBody(cr, layer, local, faded, drawOwn, drawChildren);
        return;
    }
    composite(cr, layer, local, hasShape, [&](cairo_t* c) { drawBody(c, layer, local, background, drawOwn, drawChildren); }, alpha);
}
// Draws straight into the pixels the picture keeps: a frame allocates one
// buffer, not a surface and then a copy of it.
static OsImage drawnImage(OsSize size, double scale, std::function<void(OsGraphicsContext&)> const& draw)
{
    int width = std::max(1, int(std::ceil(size.width * scale)));
    int height = std::max(1, int(std::ceil(size.height * scale)));
    auto bitmap = OsBitmap::make(width, height);
    cairo_surface_t* surface = OsCairoSurfaceForBitmap(*bitmap);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        OsGraphicsContext context(cr);
        draw(context);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return OsImage::imageWithBitmap(std::move(bitmap), scale);
}
} // namespace OsRendererDetail

void OsRenderer::drawView(OsView& view, OsGraphicsContext& context)
{
    if (view.isHidden())
        return;
    OsRendererDetail::drawViewContent(context.cairoContext(), view, view.traitCollection());
}

void OsRenderer::drawLayer(OsLayer& layer, OsGraphicsContext& context, OsTraitCollection const& traits)
{
    OsRendererDetail::TraitsScope scope(traits);
    OsRendererDetail::drawLayerTree(context.cairoContext(), layer);
}

OsImage OsRenderer::imageOfView(OsView& view, std::optional<OsRect> rect, double scale)
{
    if (!(scale > 0))
        scale = OsScreen::mainScreen()->scale();
    OsRect area = rect.value_or(OsRect({ 0, 0 }, view.bounds().size));
    if (area.isNull() || area.isEmpty())
        return {};
    return OsRendererDetail::drawnImage(area.size, scale, [&](OsGraphicsContext& context) {
        context.translateBy(-area.minX(), -area.minY());
        drawView(view, context);
    });
}

OsImage OsRenderer::imageOfWindow(OsWindow& window, double scale)
{
    OsSize size = window.bounds().size;
    if (size.width <= 0 || size.height <= 0)
        return {};
    window.layoutIfNeeded();
    return OsRendererDetail::drawnImage(size, scale > 0 ? scale : 1, [&](OsGraphicsContext& c) {
        c.setFillColor(OsColor::systemBackgroundColor().resolvedColorWithTraitCollection(window.traitCollection()));
        c.fillRect({ 0, 0, size.width, size.height });
        drawView(window, c);
    });
}

OsStatus OsRenderer::writeKeyWindowPNG(std::string const& path, double scale)
{
    auto window = OsWindow::keyWindow();
    if (!window)
        return OsError(OsPlatformError::NotFound, "there is no key window to take a picture of");
    auto image = imageOfWindow(*window, scale);
    if (image.isEmpty())
        return OsError(OsPlatformError::InvalidArgument, "the key window has no size");
    return image.writePNGToFile(path);
}

uint64_t OsRenderer::displayGeneration() { return OsRendererDetail::generation.load(); }
void OsRenderer::noteDisplayChanged() { ++OsRendererDetail::generation; }
void OsRenderer::beginContinuousRedraw() { ++OsRendererDetail::continuousRedraws; }
void OsRenderer::endContinuousRedraw() { --OsRendererDetail::continuousRedraws; }
bool OsRenderer::wantsContinuousRedraw() { return OsRendererDetail::continuousRedraws.load() > 0 || OsViewAnimator::hasRunningAnimations(); }

void OsRenderer::setContentlessViewTest(ContentlessViewTest test) { OsRendererDetail::contentlessViewTest = test; }

OsColor OsRenderer::resolvedColor(OsColor const& color)
{
    static OsTraitCollection const light {};
    return color.resolvedColorWithTraitCollection(OsRendererDetail::currentTraits ? *OsRendererDetail::currentTraits : light);
}

OsTraitCollection const& OsRenderer::currentTraitCollection()
{
    static OsTraitCollection const light {};
    return OsRendererDetail::currentTraits ? *OsRendererDetail::currentTraits : light;
}
