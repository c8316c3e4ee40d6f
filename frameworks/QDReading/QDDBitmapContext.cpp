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

void QDDBitmapContext::drawImage(QDDPixelBuffer const& image)
{
    if (!image.isValid())
        return;
    double scaleX = double(image.width) / double(m_width);
    double scaleY = double(image.height) / double(m_height);
    auto sample = [&](int64_t sx, int64_t sy, double weight, double* sum) {
        uint8_t const* p = &image.rgba[size_t((sy * image.width + sx) * 4)];
        double a = p[3] / 255.0;
        // Premultiplied, as the context keeps its pixels.
        sum[0] += weight * a * p[0] / 255.0;
        sum[1] += weight * a * p[1] / 255.0;
        sum[2] += weight * a * p[2] / 255.0;
        sum[3] += weight * a;
    };
    for (int64_t y = 0; y < m_height; ++y) {
        for (int64_t x = 0; x < m_width; ++x) {
            double sum[4] = { 0, 0, 0, 0 };
            if (!m_highQuality) {
                auto sx = std::min(image.width - 1, int64_t((x + 0.5) * scaleX));
                auto sy = std::min(image.height - 1, int64_t((y + 0.5) * scaleY));
                sample(sx, sy, 1, sum);
            } else {
                double x0 = x * scaleX, x1 = (x + 1) * scaleX, y0 = y * scaleY, y1 = (y + 1) * scaleY;
                double total = 0;
                for (auto sy = int64_t(std::floor(y0)); sy < std::min(image.height, int64_t(std::ceil(y1))); ++sy) {
                    double wy = std::min(y1, double(sy + 1)) - std::max(y0, double(sy));
                    for (auto sx = int64_t(std::floor(x0)); sx < std::min(image.width, int64_t(std::ceil(x1))); ++sx) {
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
