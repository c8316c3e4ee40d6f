#pragma once

#include "OsColor.h"
#include "OsGeometry.h"
#include "OsResult.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Raw values are the platform's.
enum class OsImageOrientation : int64_t { Up = 0, Down = 1, Left = 2, Right = 3, UpMirrored = 4, DownMirrored = 5, LeftMirrored = 6, RightMirrored = 7 };
enum class OsImageRenderingMode : int64_t { Automatic = 0, AlwaysOriginal = 1, AlwaysTemplate = 2 };
enum class OsImageResizingMode : int64_t { Tile = 0, Stretch = 1 };

// Errors of decoding and encoding, in the domain "OsImageErrorDomain".
enum class OsImageError : int64_t {
    TooLarge = 1,     // more bytes or pixels than the caps allow
    Undecodable = 2,  // not an image, or a broken one
    ReadFailed = 3,
    EncodeFailed = 4,
};
inline constexpr char const* OsImageErrorDomain = "OsImageErrorDomain";

// Pixels in memory: 32 bits per pixel, premultiplied alpha, in the native
// order of a 0xAARRGGBB word (what the renderer draws with).
struct OsBitmap {
    int width { 0 };
    int height { 0 };
    int stride { 0 };
    std::vector<uint8_t> pixels;

    static std::shared_ptr<OsBitmap> make(int width, int height);
    uint32_t pixel(int x, int y) const;
};

// What a decoder may take: covers and pictures come from books and the
// network, so a hostile file must not exhaust memory.
struct OsImageDecodeLimits {
    size_t maxBytes { 64 * 1024 * 1024 };
    int64_t maxPixels { 50'000'000 };
};

// An immutable picture: pixels, the scale they are meant for (points =
// pixels / scale), an orientation, a rendering mode (template images are
// drawn as a mask in the tint colour), cap insets for stretching, and an
// optional tint of its own. Copies share the pixels.
class OsImage {
public:
    OsImage() = default;

    // PNG, JPEG (turned upright by its orientation tag), GIF (the first
    // frame), WebP, and SVG (drawn at its intrinsic size).
    static OsResult<OsImage> imageWithData(OsData const&, double scale = 1, OsImageDecodeLimits = {});
    // The file's size is checked before it is read; "@2x"/"@3x" before the
    // extension gives the scale.
    static OsResult<OsImage> imageWithContentsOfFile(std::string const& path, OsImageDecodeLimits = {});
    // The pixel size from the header, without decoding the pixels.
    static OsResult<OsSize> pixelSizeOfData(OsData const&);
    static OsResult<OsSize> pixelSizeOfFile(std::string const& path);
    static OsImage imageWithBitmap(std::shared_ptr<OsBitmap const>, double scale = 1);

    // A named system symbol ("xmark", "checkmark", "chevron.right",
    // "gobackward.15"...) drawn as a template image of the point size; none
    // for a name the catalogue does not know.
    static std::optional<OsImage> systemImageNamed(std::string const& name, double pointSize = 17);
    static bool isSystemImageNameKnown(std::string const& name);

    bool isEmpty() const { return !m_bitmap; }
    // In points, after orientation.
    OsSize size() const;
    double scale() const { return m_scale; }
    // The stored pixels' size (before orientation).
    int pixelWidth() const { return m_bitmap ? m_bitmap->width : 0; }
    int pixelHeight() const { return m_bitmap ? m_bitmap->height : 0; }
    std::shared_ptr<OsBitmap const> const& bitmap() const { return m_bitmap; }

    OsImageOrientation imageOrientation() const { return m_orientation; }
    OsImageRenderingMode renderingMode() const { return m_renderingMode; }
    OsEdgeInsets capInsets() const { return m_capInsets; }
    OsImageResizingMode resizingMode() const { return m_resizingMode; }
    std::optional<OsColor> const& tintColor() const { return m_tintColor; }
    bool isSymbolImage() const { return m_symbol; }

    OsImage imageWithRenderingMode(OsImageRenderingMode) const;
    OsImage imageWithOrientation(OsImageOrientation) const;
    // Drawn in the colour (a template drawn as is).
    OsImage imageWithTintColor(OsColor const&, OsImageRenderingMode = OsImageRenderingMode::AlwaysOriginal) const;
    OsImage resizableImageWithCapInsets(OsEdgeInsets, OsImageResizingMode = OsImageResizingMode::Tile) const;
    // Whether drawing fills the pixels with a tint colour.
    bool drawsAsTemplate() const;

    // The colour of one stored pixel (straight alpha); clear outside.
    OsColor colorAtPixel(int x, int y) const;
    // Each output pixel is the area average of the input pixels it covers
    // (exact for 1x1 and for small thumbnails), orientation applied.
    OsImage scaledToPixelSize(int width, int height) const;
    // Fits the image in the size (points, keeping its aspect), at the scale.
    OsImage preparingThumbnailOfSize(OsSize, double scale = 1) const;

    OsResult<OsData> pngData() const;
    // Quality 0...1; alpha is flattened on white.
    OsResult<OsData> jpegData(double quality = 0.9) const;
    OsStatus writePNGToFile(std::string const& path) const;

private:
    std::shared_ptr<OsBitmap const> m_bitmap;
    double m_scale { 1 };
    OsImageOrientation m_orientation { OsImageOrientation::Up };
    OsImageRenderingMode m_renderingMode { OsImageRenderingMode::Automatic };
    OsEdgeInsets m_capInsets;
    OsImageResizingMode m_resizingMode { OsImageResizingMode::Tile };
    std::optional<OsColor> m_tintColor;
    bool m_symbol { false };
};
