#include "OsWebTypes.h"

#include <cairo.h>

#include <cstring>

uint32_t OsWebSnapshot::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.size() < size_t(stride) * size_t(height))
        return 0;
    uint32_t pixel = 0;
    std::memcpy(&pixel, pixels.data() + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
    return pixel;
}

OsStatus OsWebSnapshot::writePNG(std::string const& path) const
{
    if (isEmpty() || pixels.size() < size_t(stride) * size_t(height))
        return OsError(OsPlatformError::InvalidArgument, "empty snapshot");
    int cairoStride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    std::vector<unsigned char> copy(size_t(cairoStride) * size_t(height));
    for (int row = 0; row < height; ++row)
        std::memcpy(copy.data() + size_t(row) * cairoStride, pixels.data() + size_t(row) * stride, size_t(width) * 4);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(copy.data(), CAIRO_FORMAT_ARGB32, width, height, cairoStride);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return OsError(OsPlatformError::WriteFailed, std::string("PNG not written: ") + cairo_status_to_string(status));
    return {};
}
