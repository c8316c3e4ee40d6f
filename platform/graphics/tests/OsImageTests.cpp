#include "OsGraphicsContext.h"
#include "OsImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <zlib.h>

namespace OsImageTestsDetail {
// A PNG of the given size drawn in two colours: left half red, right half blue.
OsData twoColourPNG(int width, int height)
{
    OsImageContext context({ double(width), double(height) });
    context.context().setFillColor(OsColor::redColor());
    context.context().fillRect({ 0, 0, width / 2.0, double(height) });
    context.context().setFillColor(OsColor::blueColor());
    context.context().fillRect({ width / 2.0, 0, width / 2.0, double(height) });
    return *context.image().pngData();
}

void appendBigEndian(OsData& out, uint32_t value)
{
    for (int shift : { 24, 16, 8, 0 })
        out.push_back(uint8_t(value >> shift));
}

// A PNG whose header claims a huge size; its pixel data is never there.
OsData hugeHeaderPNG(uint32_t width, uint32_t height)
{
    OsData data { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    OsData chunk { 'I', 'H', 'D', 'R' };
    appendBigEndian(chunk, width);
    appendBigEndian(chunk, height);
    chunk.insert(chunk.end(), { 8, 6, 0, 0, 0 });
    appendBigEndian(data, 13);
    data.insert(data.end(), chunk.begin(), chunk.end());
    appendBigEndian(data, uint32_t(crc32(0, chunk.data(), uInt(chunk.size()))));
    // The decoder reports the header once it sees the next chunk begin.
    OsData end { 'I', 'D', 'A', 'T' };
    appendBigEndian(data, 0);
    data.insert(data.end(), end.begin(), end.end());
    appendBigEndian(data, uint32_t(crc32(0, end.data(), uInt(end.size()))));
    return data;
}

void expectColor(OsColor actual, OsColor expected, double tolerance = 0.02)
{
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}
} // namespace OsImageTestsDetail

TEST(OsImage, DecodesWhatItEncodes)
{
    using namespace OsImageTestsDetail;
    auto png = OsImage::imageWithData(twoColourPNG(8, 4), 2);
    ASSERT_TRUE(png) << png.error().localizedDescription();
    EXPECT_EQ(png->pixelWidth(), 8);
    EXPECT_EQ(png->size(), (OsSize { 4, 2 }));
    expectColor(png->colorAtPixel(0, 0), OsColor::redColor());
    expectColor(png->colorAtPixel(7, 3), OsColor::blueColor());

    auto jpeg = OsImage::imageWithData(*png->jpegData(0.95));
    ASSERT_TRUE(jpeg) << jpeg.error().localizedDescription();
    EXPECT_EQ(jpeg->pixelWidth(), 8);
    expectColor(jpeg->colorAtPixel(0, 1), OsColor::redColor(), 0.15);

    std::string svg = R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">)"
                      R"(<rect width="30" height="20" fill="#00ff00"/></svg>)";
    auto vector = OsImage::imageWithData(OsData(svg.begin(), svg.end()));
    ASSERT_TRUE(vector) << vector.error().localizedDescription();
    EXPECT_EQ(vector->size(), (OsSize { 30, 20 }));
    expectColor(vector->colorAtPixel(15, 10), OsColor::greenColor());
}

TEST(OsImage, RefusesBrokenAndOverLargeInput)
{
    using namespace OsImageTestsDetail;
    auto huge = hugeHeaderPNG(30000, 30000);
    auto size = OsImage::pixelSizeOfData(huge);
    ASSERT_TRUE(size) << size.error().localizedDescription();
    EXPECT_EQ(*size, (OsSize { 30000, 30000 }));

    struct Case {
        char const* name;
        OsData data;
        OsImageDecodeLimits limits;
        OsImageError expected;
    };
    OsData png = twoColourPNG(8, 4);
    OsData truncated(png.begin(), png.begin() + long(png.size() / 2));
    std::string hugeSVG = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"/>)";
    Case cases[] = {
        { "pixels over the cap", huge, {}, OsImageError::TooLarge },
        { "svg over the cap", OsData(hugeSVG.begin(), hugeSVG.end()), {}, OsImageError::TooLarge },
        { "bytes over the cap", png, { 16, 50'000'000 }, OsImageError::TooLarge },
        { "pixels over a small cap", png, { 1 << 20, 31 }, OsImageError::TooLarge },
        { "not an image", OsData { 'h', 'e', 'l', 'l', 'o' }, {}, OsImageError::Undecodable },
        { "truncated", truncated, {}, OsImageError::Undecodable },
        { "empty", OsData {}, {}, OsImageError::Undecodable },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = OsImage::imageWithData(c.data, 1, c.limits);
        ASSERT_FALSE(image);
        EXPECT_EQ(image.error().domain(), OsImageErrorDomain);
        EXPECT_EQ(image.error().code(), int64_t(c.expected));
    }
}

TEST(OsImage, DownscalesByAreaAverage)
{
    using namespace OsImageTestsDetail;
    auto image = *OsImage::imageWithData(twoColourPNG(8, 4));
    auto one = image.scaledToPixelSize(1, 1);
    expectColor(one.colorAtPixel(0, 0), OsColor::colorWithRGBA(0.5, 0, 0.5));
    auto two = image.scaledToPixelSize(2, 1);
    expectColor(two.colorAtPixel(0, 0), OsColor::redColor());
    expectColor(two.colorAtPixel(1, 0), OsColor::blueColor());
    // Orientation is applied: turned upside down, blue comes first.
    auto turned = image.imageWithOrientation(OsImageOrientation::Down).scaledToPixelSize(2, 1);
    expectColor(turned.colorAtPixel(0, 0), OsColor::blueColor());
}

TEST(OsImage, SymbolsAreDrawnTemplates)
{
    auto symbol = OsImage::systemImageNamed("gobackward.15", 20);
    ASSERT_TRUE(symbol);
    EXPECT_TRUE(symbol->drawsAsTemplate());
    int covered = 0;
    for (int y = 0; y < symbol->pixelHeight(); ++y)
        for (int x = 0; x < symbol->pixelWidth(); ++x)
            covered += symbol->colorAtPixel(x, y).alpha > 0.5;
    EXPECT_GT(covered, symbol->pixelWidth() * symbol->pixelHeight() / 20);
    EXPECT_FALSE(OsImage::systemImageNamed("no.such.symbol"));
    // The reader chrome's menu button and orientation-lock symbols.
    for (char const* name : { "line.2.horizontal.dots", "lock.rotation", "lock.rotation.open", "stop.fill", "nimbra.and.arrow.down" }) {
        SCOPED_TRACE(name);
        auto image = OsImage::systemImageNamed(name, 20);
        ASSERT_TRUE(image);
        int inked = 0;
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                inked += image->colorAtPixel(x, y).alpha > 0.5;
        EXPECT_GT(inked, image->pixelWidth() * image->pixelHeight() / 30);
    }
    EXPECT_FALSE(OsImage::systemImageNamed("gobackward.x"));
}

TEST(OsImage, UTurnArrowsAreMirrorImages)
{
    auto back = OsImage::systemImageNamed("arrow.uturn.backward.circle.fill", 24);
    auto forward = OsImage::systemImageNamed("arrow.uturn.forward.circle.fill", 24);
    ASSERT_TRUE(back && forward);
    int width = back->pixelWidth();
    ASSERT_EQ(width, forward->pixelWidth());
    // The arrows are cut out of the disc: each has clear pixels inside it,
    // and the cut-outs of the two mirror each other.
    int cut = 0, mirrored = 0;
    for (int y = width / 4; y < width * 3 / 4; ++y) {
        for (int x = width / 4; x < width * 3 / 4; ++x) {
            bool clearBack = back->colorAtPixel(x, y).alpha < 0.5;
            bool clearForward = forward->colorAtPixel(width - 1 - x, y).alpha < 0.5;
            cut += clearBack;
            mirrored += clearBack == clearForward;
        }
    }
    EXPECT_GT(cut, 10);
    EXPECT_GT(mirrored, (width / 2) * (width / 2) * 9 / 10);
}

TEST(OsImage, CapInsetsKeepTheCornersAndTileOrStretchTheRest)
{
    // Four columns: a red cap, blue and green in the middle, a red cap.
    OsImageContext source({ 4, 1 });
    OsColor const columns[] = { OsColor::redColor(), OsColor::blueColor(), OsColor::greenColor(), OsColor::redColor() };
    for (int x = 0; x < 4; ++x) {
        source.context().setFillColor(columns[x]);
        source.context().fillRect({ double(x), 0, 1, 1 });
    }
    OsImage strip = source.image();
    auto drawn = [&](OsImageResizingMode mode, double width) {
        OsImageContext context({ width, 4 });
        context.context().drawImage(strip.resizableImageWithCapInsets({ 0, 1, 0, 1 }, mode), { 0, 0, width, 4 });
        return context.image();
    };
    auto near = [](OsColor a, OsColor b) {
        return std::fabs(a.red - b.red) < 0.1 && std::fabs(a.green - b.green) < 0.1 && std::fabs(a.blue - b.blue) < 0.1 && a.alpha > 0.9;
    };
    struct Probe {
        OsImageResizingMode mode;
        int x;
        OsColor expected;
    } const probes[] = {
        { OsImageResizingMode::Tile, 0, OsColor::redColor() },
        { OsImageResizingMode::Tile, 1, OsColor::blueColor() },
        { OsImageResizingMode::Tile, 2, OsColor::greenColor() },
        { OsImageResizingMode::Tile, 3, OsColor::blueColor() },
        { OsImageResizingMode::Tile, 36, OsColor::greenColor() },
        { OsImageResizingMode::Tile, 39, OsColor::redColor() },
        { OsImageResizingMode::Stretch, 0, OsColor::redColor() },
        { OsImageResizingMode::Stretch, 3, OsColor::blueColor() },
        { OsImageResizingMode::Stretch, 10, OsColor::blueColor() },
        { OsImageResizingMode::Stretch, 30, OsColor::greenColor() },
        { OsImageResizingMode::Stretch, 39, OsColor::redColor() },
    };
    for (auto const& probe : probes) {
        SCOPED_TRACE(testing::Message() << (probe.mode == OsImageResizingMode::Tile ? "tile" : "stretch") << " x=" << probe.x);
        auto actual = drawn(probe.mode, 40).colorAtPixel(probe.x, 2);
        EXPECT_TRUE(near(actual, probe.expected)) << actual.hexString();
    }
    // Narrower than its caps: the caps share the room, nothing spills out.
    auto squeezed = drawn(OsImageResizingMode::Tile, 1);
    EXPECT_EQ(squeezed.pixelWidth(), 1);
    auto squeezedColor = squeezed.colorAtPixel(0, 2);
    EXPECT_TRUE(squeezedColor.red > 0.9 && squeezedColor.green < 0.1 && squeezedColor.blue < 0.1 && squeezedColor.alpha > 0.5)
        << squeezedColor.hexString();
}
