#include "QDDBitmapContext.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<QDDBitmapContext> QDDBitmapContextCreate(uint32_t options, double width, double height)
{
    if (!(width >= 1 && height >= 1 && width <= 16384 && height <= 16384))
        return nullptr;
    auto context = std::unique_ptr<QDDBitmapContext>(new QDDBitmapContext);
    context->m_width = int64_t(width);
    context->m_height = int64_t(height);
    context->m_byteOrder = (options & 2) ? QDDByteOrder::Little32 : QDDByteOrder::Big32;
    context->m_data.assign(size_t(context->m_width * context->m_height * 4), 0);
    return context;
}

void QDDBitmapContext::store(int64_t x, int64_t y, double r, double g, double b, double a)
{
    auto byte = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    uint8_t* pixel = &m_data[size_t((y * m_width + x) * 4)];
    if (m_byteOrder == QDDByteOrder::Little32) {
        pixel[0] = byte(b);
        pixel[1] = byte(g);
        pixel[2] = byte(r);
        pixel[3] = byte(a);
    } else {
        pixel[0] = byte(a);
        pixel[1] = byte(r);
        pixel[2] = byte(g);
        pixel[3] = byte(b);
    }
}

void QDDBitmapContext::drawImage(OsImage const& source)
{
    if (source.isEmpty() || source.pixelWidth() <= 0 || source.pixelHeight() <= 0)
        return;
    OsImage image = source;
    if (image.imageOrientation() != OsImageOrientation::Up) {
        OsSize size = image.size();
        image = image.scaledToPixelSize(int(std::lround(size.width * image.scale())), int(std::lround(size.height * image.scale())));
    }
    OsBitmap const& bitmap = *image.bitmap();
    int64_t const width = bitmap.width, height = bitmap.height;
    double scaleX = double(width) / double(m_width);
    double scaleY = double(height) / double(m_height);
    auto sample = [&](int64_t sx, int64_t sy, double weight, double* sum) {
        // Already premultiplied, as the context keeps its pixels.
        uint32_t p = bitmap.pixel(int(sx), int(sy));
        sum[0] += weight * ((p >> 16) & 0xFF) / 255.0;
        sum[1] += weight * ((p >> 8) & 0xFF) / 255.0;
        sum[2] += weight * (p & 0xFF) / 255.0;
        sum[3] += weight * ((p >> 24) & 0xFF) / 255.0;
    };
    for (int64_t y = 0; y < m_height; ++y) {
        for (int64_t x = 0; x < m_width; ++x) {
            double sum[4] = { 0, 0, 0, 0 };
            if (!m_highQuality) {
                auto sx = std::min(width - 1, int64_t((x + 0.5) * scaleX));
                auto sy = std::min(height - 1, int64_t((y + 0.5) * scaleY));
                sample(sx, sy, 1, sum);
            } else {
                double x0 = x * scaleX, x1 = (x + 1) * scaleX, y0 = y * scaleY, y1 = (y + 1) * scaleY;
                double total = 0;
                for (auto sy = int64_t(std::floor(y0)); sy < std::min(height, int64_t(std::ceil(y1))); ++sy) {
                    double wy = std::min(y1, double(sy + 1)) - std::max(y0, double(sy));
                    for (auto sx = int64_t(std::floor(x0)); sx < std::min(width, int64_t(std::ceil(x1))); ++sx) {
                        double wx = std::min(x1, double(sx + 1)) - std::max(x0, double(sx));
                        if (wx <= 0 || wy <= 0)
                            continue;
                        sample(sx, sy, wx * wy, sum);
                        total += wx * wy;
                    }
                }
                if (total > 0)
                    for (double& component : sum)
                        component /= total;
            }
            store(x, y, sum[0], sum[1], sum[2], sum[3]);
        }
    }
}
