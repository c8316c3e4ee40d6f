#include "OsImage.h"

#include "OsCairoPrivate.h"
#include "OsLog.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace OsImageDetail {
// The decoders see the data in slices of this size, so that a header that
// announces too many pixels is refused before the pixels are allocated.
inline constexpr size_t loaderSlice = 4096;

static OsError error(OsImageError code, std::string const& description)
{
    return OsError(OsImageErrorDomain, int64_t(code), description);
}

static bool looksLikeSVG(OsData const& data)
{
    size_t limit = std::min<size_t>(data.size(), 4096);
    std::string head(reinterpret_cast<char const*>(data.data()), limit);
    size_t start = head.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (start == std::string::npos || head[start] != '<')
        return false;
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return head.find("<svg") != std::string::npos;
}

struct LoaderState {
    int width { 0 };
    int height { 0 };
    bool prepared { false };
    bool tooLarge { false };
    bool sizeOnly { false };
    int64_t maxPixels { 0 };
};

static void sizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
    auto* state = static_cast<LoaderState*>(data);
    state->width = width;
    state->height = height;
    state->prepared = true;
    if (state->maxPixels > 0 && int64_t(width) * int64_t(height) > state->maxPixels) {
        state->tooLarge = true;
    }
    // A size of zero makes the loaders stop before they allocate the pixels.
    if (state->tooLarge || state->sizeOnly)
        gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// Feeds the loader slice by slice; stops early once the size is known and
// only the size was asked for, or once it is too large.
static bool feed(GdkPixbufLoader* loader, LoaderState const& state, OsData const& data, bool sizeOnly, GError** gerror)
{
    for (size_t offset = 0; offset < data.size(); offset += loaderSlice) {
        size_t length = std::min(loaderSlice, data.size() - offset);
        if (!gdk_pixbuf_loader_write(loader, data.data() + offset, length, gerror))
            return false;
        if (state.tooLarge || (sizeOnly && state.prepared))
            return true;
    }
    return true;
}

static std::shared_ptr<OsBitmap> bitmapFromPixbuf(GdkPixbuf* pixbuf)
{
    int width = gdk_pixbuf_get_width(pixbuf);
    int height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
    int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar const* pixels = gdk_pixbuf_read_pixels(pixbuf);
    auto bitmap = OsBitmap::make(width, height);
    for (int y = 0; y < height; ++y) {
        auto const* in = pixels + size_t(y) * rowstride;
        auto* out = reinterpret_cast<uint32_t*>(bitmap->pixels.data() + size_t(y) * bitmap->stride);
        for (int x = 0; x < width; ++x) {
            auto const* p = in + size_t(x) * channels;
            uint32_t a = hasAlpha ? p[3] : 255;
            auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
            out[x] = (a << 24) | (premultiply(p[0]) << 16) | (premultiply(p[1]) << 8) | premultiply(p[2]);
        }
    }
    return bitmap;
}

static OsResult<std::pair<double, double>> svgSize(RsvgHandle* handle)
{
    double width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        gboolean hasViewBox = false;
        RsvgRectangle viewBox {};
        rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        if (!hasViewBox)
            return error(OsImageError::Undecodable, "the SVG document has neither a size nor a view box");
        width = viewBox.width;
        height = viewBox.height;
    }
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return error(OsImageError::Undecodable, "the SVG document has no usable size");
    return std::pair { std::ceil(width), std::ceil(height) };
}

static OsResult<RsvgHandle*> svgHandle(OsData const& data)
{
    GError* gerror = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(data.data(), data.size(), &gerror);
    if (!handle) {
        std::string message = gerror ? gerror->message : "unknown error";
        g_clear_error(&gerror);
        return error(OsImageError::Undecodable, "the SVG document cannot be read: " + message);
    }
    return handle;
}

static OsResult<OsImage> decodeSVG(OsData const& data, double scale, OsImageDecodeLimits const& limits)
{
    RsvgHandle* handle = TRY(svgHandle(data));
    auto size = svgSize(handle);
    if (!size) {
        g_object_unref(handle);
        return size.error();
    }
    auto [width, height] = *size;
    if (width * height > double(limits.maxPixels) || width > 32767 || height > 32767) {
        g_object_unref(handle);
        return error(OsImageError::TooLarge, "the SVG document is larger than the pixel cap allows");
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport { 0, 0, width, height };
    GError* gerror = nullptr;
    bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        std::string message = gerror ? gerror->message : "unknown error";
        g_clear_error(&gerror);
        cairo_surface_destroy(surface);
        return error(OsImageError::Undecodable, "the SVG document cannot be drawn: " + message);
    }
    auto bitmap = OsBitmapFromSurface(surface);
    cairo_surface_destroy(surface);
    return OsImage::imageWithBitmap(bitmap, scale);
}

static OsResult<OsImage> decodeRaster(OsData const& data, double scale, OsImageDecodeLimits const& limits)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    LoaderState state;
    state.maxPixels = limits.maxPixels;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(sizePrepared), &state);
    GError* gerror = nullptr;
    bool written = feed(loader, state, data, false, &gerror);
    bool closed = gdk_pixbuf_loader_close(loader, written ? &gerror : nullptr);
    if (state.tooLarge) {
        g_clear_error(&gerror);
        g_object_unref(loader);
        return error(OsImageError::TooLarge, "the image has " + std::to_string(state.width) + "x" + std::to_string(state.height)
                + " pixels, more than the cap of " + std::to_string(limits.maxPixels));
    }
    GdkPixbuf* pixbuf = (written && closed) ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (!pixbuf) {
        std::string message = gerror ? gerror->message : "not a known image format";
        g_clear_error(&gerror);
        g_object_unref(loader);
        return error(OsImageError::Undecodable, "the image cannot be decoded: " + message);
    }
    GdkPixbuf* upright = gdk_pixbuf_apply_embedded_orientation(pixbuf);
    auto bitmap = bitmapFromPixbuf(upright ? upright : pixbuf);
    if (upright)
        g_object_unref(upright);
    g_object_unref(loader);
    return OsImage::imageWithBitmap(bitmap, scale);
}

static OsResult<OsData> readCapped(std::string const& path, size_t maxBytes)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return error(OsImageError::ReadFailed, "cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return error(OsImageError::ReadFailed, path + " is not a file");
    if (size_t(info.st_size) > maxBytes)
        return error(OsImageError::TooLarge, path + " has " + std::to_string(info.st_size) + " bytes, more than the cap of "
                + std::to_string(maxBytes));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return error(OsImageError::ReadFailed, "cannot open " + path);
    OsData data(size_t(info.st_size));
    in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
    data.resize(size_t(in.gcount()));
    return data;
}

static double scaleFromFileName(std::string const& path)
{
    auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (stem.size() > 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x') {
        char digit = stem[stem.size() - 2];
        if (digit >= '1' && digit <= '9')
            return digit - '0';
    }
    return 1;
}

// The pixels as they are shown (orientation applied).
static std::shared_ptr<OsBitmap const> uprightBitmap(OsImage const& image)
{
    if (image.imageOrientation() == OsImageOrientation::Up || image.isEmpty())
        return image.bitmap();
    OsSize size = image.size();
    int width = int(std::lround(size.width * image.scale()));
    int height = int(std::lround(size.height * image.scale()));
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(target);
    cairo_surface_t* source = OsCairoSurfaceForBitmap(*image.bitmap());
    OsCairoTransformForImage(cr, image, 0, 0, width, height);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    auto bitmap = OsBitmapFromSurface(target);
    cairo_surface_destroy(target);
    return bitmap;
}

static cairo_status_t appendToData(void* closure, unsigned char const* bytes, unsigned int length)
{
    auto* out = static_cast<OsData*>(closure);
    out->insert(out->end(), bytes, bytes + length);
    return CAIRO_STATUS_SUCCESS;
}
} // namespace OsImageDetail

std::shared_ptr<OsBitmap> OsBitmap::make(int width, int height)
{
    auto bitmap = std::make_shared<OsBitmap>();
    bitmap->width = std::max(0, width);
    bitmap->height = std::max(0, height);
    bitmap->stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, std::max(1, bitmap->width));
    bitmap->pixels.assign(size_t(bitmap->stride) * size_t(bitmap->height), 0);
    return bitmap;
}

uint32_t OsBitmap::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return reinterpret_cast<uint32_t const*>(pixels.data() + size_t(y) * stride)[x];
}

OsResult<OsImage> OsImage::imageWithData(OsData const& data, double scale, OsImageDecodeLimits limits)
{
    using namespace OsImageDetail;
    if (data.empty())
        return error(OsImageError::Undecodable, "the image data is empty");
    if (data.size() > limits.maxBytes)
        return error(OsImageError::TooLarge, "the image has " + std::to_string(data.size()) + " bytes, more than the cap of "
                + std::to_string(limits.maxBytes));
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    if (looksLikeSVG(data))
        return decodeSVG(data, scale, limits);
    return decodeRaster(data, scale, limits);
}

OsResult<OsImage> OsImage::imageWithContentsOfFile(std::string const& path, OsImageDecodeLimits limits)
{
    auto data = TRY(OsImageDetail::readCapped(path, limits.maxBytes));
    return imageWithData(data, OsImageDetail::scaleFromFileName(path), limits);
}

OsResult<OsSize> OsImage::pixelSizeOfData(OsData const& data)
{
    using namespace OsImageDetail;
    if (data.empty())
        return error(OsImageError::Undecodable, "the image data is empty");
    if (looksLikeSVG(data)) {
        RsvgHandle* handle = TRY(svgHandle(data));
        auto size = svgSize(handle);
        g_object_unref(handle);
        if (!size)
            return size.error();
        return OsSize { size->first, size->second };
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    LoaderState state;
    state.sizeOnly = true;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(sizePrepared), &state);
    GError* gerror = nullptr;
    feed(loader, state, data, true, &gerror);
    g_clear_error(&gerror);
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    if (!state.prepared)
        return error(OsImageError::Undecodable, "the data is not an image of a known format");
    return OsSize { double(state.width), double(state.height) };
}

OsResult<OsSize> OsImage::pixelSizeOfFile(std::string const& path)
{
    using namespace OsImageDetail;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return error(OsImageError::ReadFailed, "cannot open " + path);
    // Headers sit near the start; an SVG needs its root element's attributes.
    OsData head(256 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    if (looksLikeSVG(head)) {
        auto whole = TRY(readCapped(path, OsImageDecodeLimits {}.maxBytes));
        return pixelSizeOfData(whole);
    }
    return pixelSizeOfData(head);
}

OsImage OsImage::imageWithBitmap(std::shared_ptr<OsBitmap const> bitmap, double scale)
{
    OsImage image;
    image.m_bitmap = std::move(bitmap);
    image.m_scale = scale > 0 ? scale : 1;
    return image;
}

OsSize OsImage::size() const
{
    if (!m_bitmap)
        return {};
    double w = m_bitmap->width / m_scale;
    double h = m_bitmap->height / m_scale;
    switch (m_orientation) {
    case OsImageOrientation::Left:
    case OsImageOrientation::Right:
    case OsImageOrientation::LeftMirrored:
    case OsImageOrientation::RightMirrored:
        return { h, w };
    default:
        return { w, h };
    }
}

OsImage OsImage::imageWithRenderingMode(OsImageRenderingMode mode) const
{
    OsImage copy = *this;
    copy.m_renderingMode = mode;
    return copy;
}

OsImage OsImage::imageWithOrientation(OsImageOrientation orientation) const
{
    OsImage copy = *this;
    copy.m_orientation = orientation;
    return copy;
}

OsImage OsImage::imageWithTintColor(OsColor const& color, OsImageRenderingMode mode) const
{
    OsImage copy = *this;
    copy.m_tintColor = color;
    copy.m_renderingMode = mode;
    return copy;
}

OsImage OsImage::resizableImageWithCapInsets(OsEdgeInsets insets, OsImageResizingMode mode) const
{
    OsImage copy = *this;
    copy.m_capInsets = insets;
    copy.m_resizingMode = mode;
    return copy;
}

bool OsImage::drawsAsTemplate() const
{
    if (m_renderingMode == OsImageRenderingMode::AlwaysTemplate)
        return true;
    if (m_renderingMode == OsImageRenderingMode::AlwaysOriginal)
        return m_tintColor.has_value();
    return m_symbol || m_tintColor.has_value();
}

OsColor OsImage::colorAtPixel(int x, int y) const
{
    if (!m_bitmap)
        return OsColor::clearColor();
    uint32_t p = m_bitmap->pixel(x, y);
    double a = ((p >> 24) & 0xFF) / 255.0;
    if (a <= 0)
        return OsColor::clearColor();
    auto channel = [&](int shift) { return std::min(1.0, ((p >> shift) & 0xFF) / 255.0 / a); };
    return { channel(16), channel(8), channel(0), a };
}

OsImage OsImage::scaledToPixelSize(int width, int height) const
{
    if (!m_bitmap || width <= 0 || height <= 0)
        return {};
    auto source = OsImageDetail::uprightBitmap(*this);
    int sw = source->width, sh = source->height;
    auto out = OsBitmap::make(width, height);
    if (width > sw || height > sh) {
        cairo_surface_t* target = OsCairoSurfaceForBitmap(*out);
        cairo_surface_t* src = OsCairoSurfaceForBitmap(*source);
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, double(width) / sw, double(height) / sh);
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(src);
        cairo_surface_destroy(target);
    } else {
        // Area averaging over premultiplied pixels: each source pixel adds
        // the fraction of it that the output pixel covers.
        double fx = double(sw) / width, fy = double(sh) / height;
        for (int oy = 0; oy < height; ++oy) {
            double y0 = oy * fy, y1 = (oy + 1) * fy;
            auto* row = reinterpret_cast<uint32_t*>(out->pixels.data() + size_t(oy) * out->stride);
            for (int ox = 0; ox < width; ++ox) {
                double x0 = ox * fx, x1 = (ox + 1) * fx;
                double sum[4] = { 0, 0, 0, 0 };
                for (int sy = int(y0); sy < std::min(sh, int(std::ceil(y1))); ++sy) {
                    double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
                    for (int sx = int(x0); sx < std::min(sw, int(std::ceil(x1))); ++sx) {
                        double w = wy * (std::min(x1, sx + 1.0) - std::max(x0, double(sx)));
                        uint32_t p = source->pixel(sx, sy);
                        for (int c = 0; c < 4; ++c)
                            sum[c] += w * ((p >> (8 * c)) & 0xFF);
                    }
                }
                double area = fx * fy;
                uint32_t pixel = 0;
                for (int c = 0; c < 4; ++c)
                    pixel |= uint32_t(std::clamp(std::lround(sum[c] / area), 0L, 255L)) << (8 * c);
                row[ox] = pixel;
            }
        }
    }
    OsImage image = imageWithBitmap(out, 1);
    image.m_renderingMode = m_renderingMode;
    image.m_tintColor = m_tintColor;
    image.m_symbol = m_symbol;
    return image;
}

OsImage OsImage::preparingThumbnailOfSize(OsSize size, double scale) const
{
    OsSize current = this->size();
    if (!m_bitmap || current.width <= 0 || current.height <= 0 || size.width <= 0 || size.height <= 0)
        return {};
    double factor = std::min(size.width / current.width, size.height / current.height);
    int width = std::max(1, int(std::lround(current.width * factor * scale)));
    int height = std::max(1, int(std::lround(current.height * factor * scale)));
    OsImage image = scaledToPixelSize(width, height);
    image.m_scale = scale > 0 ? scale : 1;
    return image;
}

OsResult<OsData> OsImage::pngData() const
{
    using namespace OsImageDetail;
    if (!m_bitmap || m_bitmap->width == 0 || m_bitmap->height == 0)
        return error(OsImageError::EncodeFailed, "an empty image has no PNG form");
    auto bitmap = uprightBitmap(*this);
    cairo_surface_t* surface = OsCairoSurfaceForBitmap(*bitmap);
    OsData out;
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendToData, &out);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return error(OsImageError::EncodeFailed, std::string("PNG encoding failed: ") + cairo_status_to_string(status));
    return out;
}

OsResult<OsData> OsImage::jpegData(double quality) const
{
    using namespace OsImageDetail;
    if (!m_bitmap || m_bitmap->width == 0 || m_bitmap->height == 0)
        return error(OsImageError::EncodeFailed, "an empty image has no JPEG form");
    auto bitmap = uprightBitmap(*this);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, false, 8, bitmap->width, bitmap->height);
    if (!pixbuf)
        return error(OsImageError::EncodeFailed, "no memory for the JPEG encoder");
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < bitmap->height; ++y) {
        for (int x = 0; x < bitmap->width; ++x) {
            uint32_t p = bitmap->pixel(x, y);
            uint32_t a = (p >> 24) & 0xFF;
            guchar* out = pixels + size_t(y) * rowstride + size_t(x) * 3;
            // Premultiplied colour over white.
            for (int c = 0; c < 3; ++c)
                out[c] = guchar(std::min<uint32_t>(255, ((p >> (16 - 8 * c)) & 0xFF) + (255 - a)));
        }
    }
    std::string qualityText = std::to_string(std::clamp(int(std::lround(quality * 100)), 1, 100));
    gchar* buffer = nullptr;
    gsize length = 0;
    GError* gerror = nullptr;
    bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "jpeg", &gerror, "quality", qualityText.c_str(), nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
        std::string message = gerror ? gerror->message : "unknown error";
        g_clear_error(&gerror);
        return error(OsImageError::EncodeFailed, "JPEG encoding failed: " + message);
    }
    OsData out(reinterpret_cast<uint8_t*>(buffer), reinterpret_cast<uint8_t*>(buffer) + length);
    g_free(buffer);
    return out;
}

OsStatus OsImage::writePNGToFile(std::string const& path) const
{
    auto data = TRY(pngData());
    std::string temporary = path + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data.data()), std::streamsize(data.size()));
        if (!out)
            return OsError(OsPlatformError::WriteFailed, "cannot write " + path);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return OsError(OsPlatformError::WriteFailed, "cannot write " + path + ": " + std::strerror(errno));
    }
    return {};
}
