#pragma once

#include "OsValue.h"

#include <cstdint>
#include <optional>

// Judges cover pictures before they are shown or cached.
class QXJCoverUtilities {
public:
    struct PixelSize {
        int64_t width { 0 };
        int64_t height { 0 };
        bool operator==(PixelSize const&) const = default;
    };
    // The size a PNG, JPEG or GIF picture declares in its header; nothing
    // for bytes that are no such picture.
    static std::optional<PixelSize> pixelSizeOfImageData(OsData const&);
    // True for pictures that must not become a cover: more than 64 MiB, or
    // wider or higher than 16384 pixels. Bytes that are no picture are not
    // judged (false): whoever decodes them finds that out.
    static bool isUndesirableImageData(OsData const&);
};
