#pragma once

#include "OsImage.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class QDDByteOrder { Default, Big32, Little32 };

// A bitmap drawing context of 4-byte, alpha-first, premultiplied pixels whose
// memory the caller can read (first memory row: the top of the drawing).
class QDDBitmapContext {
public:
    int64_t width() const { return m_width; }
    int64_t height() const { return m_height; }
    int64_t bytesPerRow() const { return m_width * 4; }
    QDDByteOrder byteOrder() const { return m_byteOrder; }
    uint8_t const* data() const { return m_data.empty() ? nullptr : m_data.data(); }
    void setInterpolationQualityHigh(bool high) { m_highQuality = high; }
    // Draws the image stretched over the whole context. High quality averages
    // every source pixel a destination pixel covers; otherwise the nearest
    // source pixel is taken.
    // The image is drawn upright (its orientation applied).
    void drawImage(OsImage const& image);

private:
    friend std::unique_ptr<QDDBitmapContext> QDDBitmapContextCreate(uint32_t options, double width, double height);
    QDDBitmapContext() = default;
    void store(int64_t x, int64_t y, double r, double g, double b, double a);

    int64_t m_width { 0 };
    int64_t m_height { 0 };
    QDDByteOrder m_byteOrder { QDDByteOrder::Default };
    bool m_highQuality { false };
    std::vector<uint8_t> m_data;
};

// Options: bit 0 premultiplied alpha first (always), bit 1 32-bit
// little-endian order (blue, green, red, alpha in memory). No context for an
// empty or huge size.
std::unique_ptr<QDDBitmapContext> QDDBitmapContextCreate(uint32_t options, double width, double height);
