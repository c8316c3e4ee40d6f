// The colour type and the cover colour analysis on real pixels: white,
// black, one mid grey, a two-colour cover, and the colour arithmetic.
#include "QDDBitmapContext.h"
#include "RDImageColorAnalyzer.h"
#include "ZCColor.h"

#include <gtest/gtest.h>

namespace ColorAnalysisTestsDetail {
uint32_t premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    auto scaled = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (uint32_t(a) << 24) | (scaled(r) << 16) | (scaled(g) << 8) | scaled(b);
}

// Rows from firstBandRow on take the band colour.
OsImage uniform(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255, int firstBandRow = -1,
    uint32_t band = 0)
{
    auto bitmap = OsBitmap::make(width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap->pixels.data() + size_t(y) * bitmap->stride);
        for (int x = 0; x < width; ++x)
            row[x] = firstBandRow >= 0 && y >= firstBandRow ? band : premultiplied(r, g, b, a);
    }
    return OsImage::imageWithBitmap(bitmap);
}

void expectGray(ZCColor const& color, double value, char const* what)
{
    EXPECT_NEAR(color.red, value, 1e-9) << what;
    EXPECT_NEAR(color.green, value, 1e-9) << what;
    EXPECT_NEAR(color.blue, value, 1e-9) << what;
    EXPECT_EQ(color.alpha, 1) << what;
}
}

using namespace ColorAnalysisTestsDetail;

TEST(ZCColor, ConversionsLuminanceContrastAndBlends)
{
    ZCColor black;
    EXPECT_EQ(black, ZCColor(0, 0, 0, 1));
    EXPECT_EQ(black.GetLuminance(), 0);
    EXPECT_EQ(black.GetHSVColor(), (ZCHSVColor { 0, 0, 0 }));
    EXPECT_EQ(ZCColor(0.5, 0.5, 0.5).GetHSVColor(), (ZCHSVColor { 0, 0, 0.5 }));
    EXPECT_EQ(ZCColor::CreateFromHSVDoubles(0, 0, 0.5), ZCColor(0.5, 0.5, 0.5, 1));
    EXPECT_EQ(ZCColor(1, 0, 0).GetHSVColor().hue, 0);
    EXPECT_NEAR(ZCColor(1, 0, 1).GetHSVColor().hue, 5.0 / 6, 1e-12);
    EXPECT_EQ(ZCColor::CreateFromHSVDoubles(1, 0.8, 0.6), ZCColor::CreateFromHSVDoubles(0, 0.8, 0.6));
    for (double hue : { 0.1, 0.3, 0.5, 0.7, 0.9 }) {
        auto hsv = ZCColor::CreateFromHSVDoubles(hue, 0.6, 0.8).GetHSVColor();
        EXPECT_NEAR(hsv.hue, hue, 1e-9);
        EXPECT_NEAR(hsv.saturation, 0.6, 1e-9);
    }
    EXPECT_NEAR(ZCColor(1, 1, 1).GetContrastWithColor(black), 21, 1e-6);
    EXPECT_NEAR(black.GetContrastWithColor(ZCColor(1, 1, 1)), 21, 1e-6);
    EXPECT_EQ(ZCColor(0.3, 0.6, 0.2).GetContrastWithColor(ZCColor(0.3, 0.6, 0.2)), 1);

    ZCColor a(0.2, 0.4, 0.6, 1), b(1, 0, 0.2, 0);
    EXPECT_EQ(a.CreateBlendedColorWithFraction(1.5, b), b);
    EXPECT_EQ(a.CreateBlendedColorWithFraction(-0.2, b), a);
    auto quarter = a.CreateBlendedColorWithFraction(0.25, b);
    EXPECT_NEAR(quarter.red, 0.4, 1e-12);
    EXPECT_NEAR(quarter.alpha, 0.75, 1e-12);

    // Between spaces: one drawn pixel. Platform colours in the sRGB range
    // are taken as they are; extended components are clamped.
    auto gray = OsColorSpaceCreateWithName(kOsColorSpaceGenericGray);
    auto fromGray = ZCColor(0.5, 0, 0, 1).ConvertColorSpace(gray, OsColorSpaceGetSRGB());
    EXPECT_NEAR(fromGray.green, 0.5, 1.0 / 255);
    EXPECT_EQ(fromGray.alpha, 1);
    auto halfClear = ZCColor(0.8, 0, 0, 0.5).ConvertColorSpace(gray, OsColorSpaceGetSRGB());
    EXPECT_NEAR(halfClear.blue, 0.4, 1.0 / 255);
    EXPECT_EQ(ZCColor(OsColor::colorWithRGBA(0.123, 0.456, 0.789)), ZCColor(0.123, 0.456, 0.789, 1));
    auto extended = ZCColor(OsColor::colorWithRGBA(1.2, -0.1, 0.5));
    EXPECT_EQ(extended.red, 1);
    EXPECT_EQ(extended.green, 0);
    EXPECT_NEAR(extended.blue, 0.5, 1.0 / 255);
    EXPECT_EQ(ZCColor(0.5, 0.5, 0.5).ConvertColorSpace(gray, nullptr), ZCColor());
    EXPECT_FALSE(RDImageColorAnalyzer::isDarkColor(OsColor::whiteColor()));
    EXPECT_TRUE(RDImageColorAnalyzer::isDarkColor(OsColor::colorWithWhite(0.2)));
}

TEST(ImageAnalyzer, EdgeWeightsAndClosenessFollowTheThumbnailRules)
{
    double total = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            total += ImageAnalyzer::WeightForPointOnEdge(x, y);
    EXPECT_NEAR(total, 500.5000034868717, 1e-9);
    EXPECT_NEAR(ImageAnalyzer::WeightForPointOnEdge(0, 10), 3.0000000447, 1e-9);
    EXPECT_EQ(ImageAnalyzer::WeightForPointOnEdge(19, 10), 1);

    auto gray = [](double v) { return HSVColor { 0, 0, v, ZCColor(v, v, v).GetLuminance() }; };
    EXPECT_TRUE(isCloseToColor(gray(0.5), gray(0.6), 0.07000000029802322, true));
    EXPECT_FALSE(isCloseToColor(gray(0.5), gray(0.6), 0.07999999821186066, false));
    EXPECT_TRUE(isCloseToColor({ 0.97, 0.5, 0.5, 0.2 }, { 0.02, 0.5, 0.5, 0.2 }, 0.07999999821186066, false));
}

TEST(RDImageColorAnalyzer, AnalysesCoversFromTheirPixels)
{
    // All white: text falls back to near black, shadows white.
    auto white = RDImageColorAnalyzer::analyzeImage(uniform(60, 90, 255, 255, 255));
    ASSERT_TRUE(white.isValid);
    expectGray(white.backgroundColor, 1, "white background");
    expectGray(white.textColor, 0.05000000074505806, "white text");
    expectGray(white.secondaryTextColor, 0.10000000149011612, "white secondary");
    EXPECT_NEAR(white.blendedTextColor.red, 0.24, 1e-6);
    expectGray(white.textShadowColor, 1, "white shadow");
    EXPECT_TRUE(white.isBackgroundLight);
    EXPECT_FALSE(white.isTextLight);
    EXPECT_FALSE(white.isSecondaryTextLight);

    // All black: text falls back to near white, shadows black.
    auto black = RDImageColorAnalyzer::analyzeImage(uniform(40, 40, 0, 0, 0));
    ASSERT_TRUE(black.isValid);
    expectGray(black.backgroundColor, 0, "black background");
    expectGray(black.textColor, 0.9499999992549419, "black text");
    expectGray(black.secondaryTextColor, 0.8999999985098839, "black secondary");
    expectGray(black.blendedSecondaryTextShadowColor, 0, "black shadow");
    EXPECT_FALSE(black.isBackgroundLight);
    EXPECT_TRUE(black.isTextLight);

    // One mid grey: a single cluster, rebuilt from its HSV.
    ImageAnalyzer analyzer;
    auto context = QDDBitmapContextCreate(3, 22, 22);
    context->setInterpolationQualityHigh(true);
    context->drawImage(uniform(22, 22, 128, 128, 128));
    ASSERT_TRUE(analyzer.AnalyzeImage(context.get()));
    EXPECT_EQ(analyzer.dominantColors.size(), 1u);
    EXPECT_NEAR(analyzer.weightMap[0], 500.5000034868717, 1e-9);
    expectGray(analyzer.backgroundColor, 128 / 255.0, "grey background");

    // Two colours: a dark blue cover with a broad light yellow band; the
    // heavier blue is the background and the yellow reads on it.
    OsImage cover = uniform(100, 150, 20, 30, 90, 255, 90, premultiplied(250, 230, 120, 255));
    auto twoColors = RDImageColorAnalyzer::analyzeImage(cover);
    ASSERT_TRUE(twoColors.isValid);
    EXPECT_NEAR(twoColors.backgroundColor.blue, 90 / 255.0, 1.0 / 255);
    EXPECT_FALSE(twoColors.isBackgroundLight);
    EXPECT_TRUE(twoColors.isTextLight);
    EXPECT_GT(twoColors.textColor.red, twoColors.textColor.blue);
    EXPECT_GE(twoColors.textColor.GetContrastWithColor(twoColors.backgroundColor), 4.6);
    auto background = RDImageColorAnalyzer::analyzeColor(cover);
    ASSERT_TRUE(background);
    EXPECT_NEAR(background->blue, 90 / 255.0, 1.0 / 255);

    // No pixels, no colour.
    EXPECT_FALSE(RDImageColorAnalyzer::analyzeColor(OsImage()));
    AnalyzedImageColors untouched;
    EXPECT_FALSE(AnalyzeImagePlease(nullptr, untouched));
    auto wrongSize = QDDBitmapContextCreate(3, 21, 22);
    EXPECT_FALSE(AnalyzeImagePlease(wrongSize.get(), untouched));
    EXPECT_FALSE(untouched.isValid);
}
