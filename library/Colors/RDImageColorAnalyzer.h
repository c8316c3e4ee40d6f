#pragma once

#include "ZCColor.h"

#include "OsColor.h"
#include "OsImage.h"

#include <optional>
#include <vector>

class QDDBitmapContext;

struct HSVColor {
    double hue { 0 };
    double saturation { 0 };
    double value { 0 };
    double luminance { 0 };
};

struct sortQuantizeColorEntry {
    HSVColor color;
    int index { 0 };
    double weight { 0 };
};

struct sortColorEntry {
    double weight { 0 };
    ZCColor color;
    double luminance { 0 };
};

// What the analysis of one picture found.
struct AnalyzedImageColors {
    ZCColor backgroundColor;
    ZCColor textColor;
    ZCColor secondaryTextColor;
    ZCColor blendedTextColor;
    ZCColor blendedSecondaryTextColor;
    ZCColor textShadowColor;
    ZCColor secondaryTextShadowColor;
    ZCColor blendedTextShadowColor;
    ZCColor blendedSecondaryTextShadowColor;
    bool isValid { false };
    bool isBackgroundLight { false };
    bool isTextLight { false };
    bool isSecondaryTextLight { false };
};

// The analysis of a 22×22 thumbnail of a picture: colour maps of its inner
// 20×20 pixels, greedy clustering, dominant colours by weight, then the
// background, text and shadow colours.
class ImageAnalyzer {
public:
    static constexpr int side = 20;
    static constexpr int pixelCount = side * side;

    bool AnalyzeImage(QDDBitmapContext const* context);
    bool GenerateColorMaps(QDDBitmapContext const* context);
    bool QuantizeColorMaps();
    void PickBackgroundColor();
    void PickTextColors();
    void DoPostImageAnalysis();

    static double WeightForPointOnEdge(int column, int row);
    static void AddQuantizeColorEntryToSet(sortQuantizeColorEntry const& entry, std::vector<sortQuantizeColorEntry>& list);
    std::vector<ZCColor> const& DominantColors();
    static void AddDominantColorEntryToSet(sortColorEntry const& entry, std::vector<sortColorEntry>& list);
    static ZCColor EnhanceContrastWithColor(ZCColor const& color, ZCColor const& against, double amount);
    static ZCColor CalculateOneShadowColor(ZCColor const& color, ZCColor const& background);

    std::vector<HSVColor> colorMap;
    std::vector<double> weightMap;
    ZCColor backgroundColor;
    ZCColor textColor;
    ZCColor secondaryTextColor;
    ZCColor blendedTextColor;
    ZCColor blendedSecondaryTextColor;
    ZCColor textShadowColor;
    ZCColor blendedTextShadowColor;
    ZCColor secondaryTextShadowColor;
    ZCColor blendedSecondaryTextShadowColor;
    std::vector<ZCColor> dominantColors;
    std::vector<double> dominantWeights;
    double averageLuminance { 0 };

private:
    bool m_dominantComputed { false };
};

bool AnalyzeImagePlease(QDDBitmapContext const* context, AnalyzedImageColors& record);
int GetColorLuminanceTypeOfColor(ZCColor const&);
bool isCloseToColor(HSVColor const& a, HSVColor const& b, double threshold, bool contrastTest);
bool contrastsWithColor(ZCColor const& a, ZCColor const& b);
bool contrastsEnoughWithColor(ZCColor const& a, ZCColor const& b);
bool CompareSortColor(sortColorEntry const& a, sortColorEntry const& b);

// The background colour of a picture (a cover), and luminance questions.
class RDImageColorAnalyzer {
public:
    static std::optional<OsColor> analyzeColor(OsImage const& image);
    // The whole analysis of a picture (the record keeps its defaults on failure).
    static AnalyzedImageColors analyzeImage(OsImage const& image);
    static bool isDarkColor(OsColor const& color);
    static double colorLuminance(OsColor const& color);
};
