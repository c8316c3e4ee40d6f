#include "QXJCoverUtilities.h"

#include <cstring>

namespace QXJCoverUtilitiesDetail {

constexpr size_t maximumBytes = 64u * 1024 * 1024;
constexpr int64_t maximumSide = 16384;

uint32_t bigEndian32(uint8_t const* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t bigEndian16(uint8_t const* p) { return uint16_t(p[0] << 8 | p[1]); }
uint16_t littleEndian16(uint8_t const* p) { return uint16_t(p[1] << 8 | p[0]); }

std::optional<QXJCoverUtilities::PixelSize> jpegSize(OsData const& data)
{
    size_t i = 2;
    while (i + 4 <= data.size()) {
        if (data[i] != 0xFF)
            return std::nullopt;
        uint8_t marker = data[i + 1];
        if (marker == 0xFF) {
            ++i;   // fill byte
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;   // markers without a length
            continue;
        }
        size_t length = bigEndian16(&data[i + 2]);
        if (length < 2)
            return std::nullopt;
        bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            if (i + 9 > data.size())
                return std::nullopt;
            return QXJCoverUtilities::PixelSize { bigEndian16(&data[i + 7]), bigEndian16(&data[i + 5]) };
        }
        i += 2 + length;
    }
    return std::nullopt;
}

}

std::optional<QXJCoverUtilities::PixelSize> QXJCoverUtilities::pixelSizeOfImageData(OsData const& data)
{
    using namespace QXJCoverUtilitiesDetail;
    static constexpr uint8_t png[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (data.size() >= 24 && std::memcmp(data.data(), png, sizeof png) == 0 && std::memcmp(&data[12], "IHDR", 4) == 0)
        return PixelSize { bigEndian32(&data[16]), bigEndian32(&data[20]) };
    if (data.size() >= 10 && (std::memcmp(data.data(), "GIF87a", 6) == 0 || std::memcmp(data.data(), "GIF89a", 6) == 0))
        return PixelSize { littleEndian16(&data[6]), littleEndian16(&data[8]) };
    if (data.size() >= 4 && data[0] == 0xFF && data[1] == 0xD8)
        return jpegSize(data);
    return std::nullopt;
}

bool QXJCoverUtilities::isUndesirableImageData(OsData const& data)
{
    using namespace QXJCoverUtilitiesDetail;
    if (data.size() > maximumBytes)
        return true;
    auto size = pixelSizeOfImageData(data);
    if (!size)
        return false;
    return size->width > maximumSide || size->height > maximumSide;
}
