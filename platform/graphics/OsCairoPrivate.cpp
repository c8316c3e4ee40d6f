#include "OsCairoPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

cairo_surface_t* OsCairoSurfaceForBitmap(OsBitmap const& bitmap)
{
    return cairo_image_surface_create_for_data(const_cast<uint8_t*>(bitmap.pixels.data()), CAIRO_FORMAT_ARGB32,
        bitmap.width, bitmap.height, bitmap.stride);
}

std::shared_ptr<OsBitmap> OsBitmapFromSurface(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    auto bitmap = OsBitmap::make(width, height);
    int sourceStride = cairo_image_surface_get_stride(surface);
    unsigned char const* source = cairo_image_surface_get_data(surface);
    if (!source)
        return bitmap;
    bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(bitmap->pixels.data() + size_t(y) * bitmap->stride);
        auto const* in = reinterpret_cast<uint32_t const*>(source + size_t(y) * sourceStride);
        if (opaque) {
            for (int x = 0; x < width; ++x)
                out[x] = in[x] | 0xFF000000u;
        } else {
            std::memcpy(out, in, size_t(width) * 4);
        }
    }
    return bitmap;
}

void OsCairoSetSourceColor(cairo_t* cr, OsColor const& color, double alpha)
{
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha * alpha);
}

void OsCairoTransformForImage(cairo_t* cr, OsImage const& image, double x, double y, double width, double height)
{
    double pw = std::max(1, image.pixelWidth());
    double ph = std::max(1, image.pixelHeight());
    cairo_translate(cr, x, y);
    auto orientation = image.imageOrientation();
    bool swapped = orientation == OsImageOrientation::Left || orientation == OsImageOrientation::Right
        || orientation == OsImageOrientation::LeftMirrored || orientation == OsImageOrientation::RightMirrored;
    // Scale the displayed (oriented) pixel box onto the rect.
    double displayWidth = swapped ? ph : pw;
    double displayHeight = swapped ? pw : ph;
    cairo_scale(cr, width / displayWidth, height / displayHeight);
    switch (orientation) {
    case OsImageOrientation::Up:
    case OsImageOrientation::UpMirrored:
        break;
    case OsImageOrientation::Down:
    case OsImageOrientation::DownMirrored:
        cairo_translate(cr, displayWidth, displayHeight);
        cairo_rotate(cr, M_PI);
        break;
    case OsImageOrientation::Left:
    case OsImageOrientation::LeftMirrored:
        cairo_translate(cr, 0, displayHeight);
        cairo_rotate(cr, -M_PI / 2);
        break;
    case OsImageOrientation::Right:
    case OsImageOrientation::RightMirrored:
        cairo_translate(cr, displayWidth, 0);
        cairo_rotate(cr, M_PI / 2);
        break;
    }
    if (orientation == OsImageOrientation::UpMirrored || orientation == OsImageOrientation::DownMirrored
        || orientation == OsImageOrientation::LeftMirrored || orientation == OsImageOrientation::RightMirrored) {
        cairo_translate(cr, pw, 0);
        cairo_scale(cr, -1, 1);
    }
}

namespace OsCairoSupportDetail {
// One horizontal pass of a box blur over each channel, from in to out.
static void boxBlurRows(uint8_t const* in, uint8_t* out, int width, int height, int stride, int radius)
{
    if (radius <= 0) {
        std::memcpy(out, in, size_t(stride) * height);
        return;
    }
    int window = 2 * radius + 1;
    for (int y = 0; y < height; ++y) {
        auto const* row = in + size_t(y) * stride;
        auto* dst = out + size_t(y) * stride;
        for (int c = 0; c < 4; ++c) {
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += row[std::clamp(i, 0, width - 1) * 4 + c];
            for (int x = 0; x < width; ++x) {
                dst[x * 4 + c] = uint8_t(sum / window);
                int add = std::min(x + radius + 1, width - 1);
                int remove = std::max(x - radius, 0);
                sum += row[add * 4 + c] - row[remove * 4 + c];
            }
        }
    }
}

static void transpose(uint8_t const* in, int width, int height, int inStride, uint8_t* out, int outStride)
{
    for (int y = 0; y < height; ++y) {
        auto const* row = reinterpret_cast<uint32_t const*>(in + size_t(y) * inStride);
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(out + size_t(x) * outStride)[y] = row[x];
    }
}
} // namespace OsCairoSupportDetail

void OsCairoBlurSurface(cairo_surface_t* surface, double radius)
{
    using namespace OsCairoSupportDetail;
    if (radius <= 0.5 || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return;
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    if (!data || width == 0 || height == 0)
        return;
    // Three boxes of this size approximate a Gaussian whose sigma is half the radius.
    double sigma = radius / 2;
    int box = std::max(1, int(std::lround(std::sqrt(12 * sigma * sigma / 3 + 1) - 1) / 2));
    std::vector<uint8_t> a(size_t(stride) * height), b(size_t(stride) * height);
    int tStride = height * 4;
    std::vector<uint8_t> ta(size_t(tStride) * width), tb(size_t(tStride) * width);
    std::memcpy(a.data(), data, a.size());
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurRows(a.data(), b.data(), width, height, stride, box);
        std::swap(a, b);
    }
    transpose(a.data(), width, height, stride, ta.data(), tStride);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurRows(ta.data(), tb.data(), height, width, tStride, box);
        std::swap(ta, tb);
    }
    transpose(ta.data(), height, width, tStride, data, stride);
    cairo_surface_mark_dirty(surface);
}

void OsCairoSaturateSurface(cairo_surface_t* surface, double factor)
{
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    if (!data)
        return;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            double a = (p >> 24) & 0xFF, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            double gray = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            auto channel = [&](double v) { return uint32_t(std::clamp(gray + (v - gray) * factor, 0.0, a)); };
            row[x] = (uint32_t(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
    }
    cairo_surface_mark_dirty(surface);
}
