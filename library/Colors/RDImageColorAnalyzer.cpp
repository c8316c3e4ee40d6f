#include "RDImageColorAnalyzer.h"

#include "QDDBitmapContext.h"

#include <algorithm>
#include <cmath>

namespace RDImageColorAnalyzerDetail {
// Single-precision literals widened to double, as the analysis uses them.
constexpr double darkLimit = 0.18000000715255737;
constexpr double quantizeCloseness = 0.07999999821186066;
constexpr double dominantCloseness = 0.07000000029802322;
constexpr double lowSaturation = 0.05000000074505806;
constexpr double lowLuminance = 0.014999999664723873;
constexpr double indistinguishable = 1.659999966621399;
constexpr double backgroundMinimumContrast = 1.2999999523162842;
constexpr double backgroundSaturationFactor = 1.100000023841858;
constexpr double backgroundValueFactor = 0.800000011920929;
constexpr double strongContrast = 4.599999904632568;
constexpr double enoughContrast = 3.0999999046325684;
constexpr double textEnhancement = 0.44999998807907104;
constexpr double preEnhancement = 0.20000000298023224;
constexpr double fallbackPrimary = 0.05000000074505806;
constexpr double fallbackSecondary = 0.10000000149011612;
constexpr double shadowFactor = -0.5999999940395355;
constexpr double edgeOrigin = 4.000000059604645;
constexpr int thumbnailSide = 22;

HSVColor hsvOf(ZCColor const& color)
{
    auto hsv = color.GetHSVColor();
    return { hsv.hue, hsv.saturation, hsv.value, color.GetLuminance() };
}

bool isDark(ZCColor const& color)
{
    return color.GetLuminance() < darkLimit;
}
}

int GetColorLuminanceTypeOfColor(ZCColor const& color)
{
    return RDImageColorAnalyzerDetail::isDark(color) ? 1 : 0;
}

bool isCloseToColor(HSVColor const& a, HSVColor const& b, double t, bool contrastTest)
{
    using namespace RDImageColorAnalyzerDetail;
    if (contrastTest && ((a.saturation < lowSaturation && b.saturation < lowSaturation) || (a.luminance < lowLuminance && b.luminance < lowLuminance))) {
        auto ca = ZCColor::CreateFromHSVDoubles(a.hue, a.saturation, a.value);
        auto cb = ZCColor::CreateFromHSVDoubles(b.hue, b.saturation, b.value);
        if (ca.GetContrastWithColor(cb) <= indistinguishable)
            return true;
    }
    if (std::fabs(a.saturation - b.saturation) > t || std::fabs(a.value - b.value) > t)
        return false;
    if (std::fabs(a.hue - b.hue) <= t)
        return true;
    double ha = a.hue < t ? a.hue + 1 : a.hue;
    double hb = b.hue < t ? b.hue + 1 : b.hue;
    return std::fabs(ha - hb) <= t;
}

bool contrastsWithColor(ZCColor const& a, ZCColor const& b)
{
    using namespace RDImageColorAnalyzerDetail;
    return isDark(a) != isDark(b) && a.GetContrastWithColor(b) >= strongContrast;
}

bool contrastsEnoughWithColor(ZCColor const& a, ZCColor const& b)
{
    using namespace RDImageColorAnalyzerDetail;
    return isDark(a) != isDark(b) && a.GetContrastWithColor(b) >= enoughContrast;
}

bool CompareSortColor(sortColorEntry const& a, sortColorEntry const& b)
{
    return a.weight > b.weight;
}

bool ImageAnalyzer::AnalyzeImage(QDDBitmapContext const* context)
{
    if (!context || !GenerateColorMaps(context) || !QuantizeColorMaps())
        return false;
    PickBackgroundColor();
    PickTextColors();
    DoPostImageAnalysis();
    return true;
}

bool ImageAnalyzer::GenerateColorMaps(QDDBitmapContext const* context)
{
    using namespace RDImageColorAnalyzerDetail;
    if (!context || context->width() != thumbnailSide || context->height() != thumbnailSide || !context->data())
        return false;
    colorMap.assign(pixelCount, HSVColor {});
    bool little = context->byteOrder() == QDDByteOrder::Little32;
    double sum = 0;
    for (int row = 1; row <= side; ++row) {
        uint8_t const* line = context->data() + row * context->bytesPerRow();
        for (int column = 1; column <= side; ++column) {
            uint8_t const* p = line + column * 4;
            double r = (little ? p[2] : p[1]) / 255.0;
            double g = (little ? p[1] : p[2]) / 255.0;
            double b = (little ? p[0] : p[3]) / 255.0;
            auto hsv = hsvOf(ZCColor(r, g, b, 1));
            colorMap[size_t(side * (row - 1) + (column - 1))] = hsv;
            sum += hsv.luminance;
        }
    }
    averageLuminance = sum / 400;
    return true;
}

double ImageAnalyzer::WeightForPointOnEdge(int x, int y)
{
    using RDImageColorAnalyzerDetail::edgeOrigin;
    double weight = 1;
    if (x <= 4)
        weight = std::max(weight, 0.75 * std::max(edgeOrigin - x, 1.0));
    if (y <= 4 && (x <= 4 || x >= 16))
        weight = std::max(weight, 0.75 * std::max(edgeOrigin - y, 1.0));
    return weight;
}

void ImageAnalyzer::AddQuantizeColorEntryToSet(sortQuantizeColorEntry const& entry, std::vector<sortQuantizeColorEntry>& list)
{
    for (auto& existing : list)
        if (isCloseToColor(existing.color, entry.color, RDImageColorAnalyzerDetail::quantizeCloseness, false)) {
            existing.weight += entry.weight;
            return;
        }
    list.push_back(entry);
}

bool ImageAnalyzer::QuantizeColorMaps()
{
    if (colorMap.size() != size_t(pixelCount))
        return false;
    weightMap.assign(pixelCount, 0);
    std::vector<bool> claimed(pixelCount, false);
    for (int i = 0; i < pixelCount; ++i) {
        if (claimed[size_t(i)])
            continue;
        sortQuantizeColorEntry seed { colorMap[size_t(i)], i, WeightForPointOnEdge(i % side, i / side) };
        std::vector<sortQuantizeColorEntry> cluster { seed };
        weightMap[size_t(i)] = seed.weight;
        claimed[size_t(i)] = true;
        for (int j = i + 1; j < pixelCount; ++j) {
            if (claimed[size_t(j)] || !isCloseToColor(seed.color, colorMap[size_t(j)], RDImageColorAnalyzerDetail::quantizeCloseness, false))
                continue;
            claimed[size_t(j)] = true;
            AddQuantizeColorEntryToSet({ colorMap[size_t(j)], j, WeightForPointOnEdge(j % side, j / side) }, cluster);
        }
        weightMap[size_t(i)] = cluster.front().weight;
    }
    return true;
}

void ImageAnalyzer::AddDominantColorEntryToSet(sortColorEntry const& entry, std::vector<sortColorEntry>& list)
{
    auto entryHSV = RDImageColorAnalyzerDetail::hsvOf(entry.color);
    for (auto& existing : list)
        if (isCloseToColor(RDImageColorAnalyzerDetail::hsvOf(existing.color), entryHSV, RDImageColorAnalyzerDetail::dominantCloseness, true)) {
            existing.weight += entry.weight;
            return;
        }
    list.push_back(entry);
}

std::vector<ZCColor> const& ImageAnalyzer::DominantColors()
{
    if (m_dominantComputed)
        return dominantColors;
    m_dominantComputed = true;
    std::vector<sortColorEntry> list;
    for (int i = 0; i < pixelCount && size_t(i) < weightMap.size(); ++i) {
        if (weightMap[size_t(i)] < 1)
            continue;
        auto const& hsv = colorMap[size_t(i)];
        AddDominantColorEntryToSet({ weightMap[size_t(i)], ZCColor::CreateFromHSVDoubles(hsv.hue, hsv.saturation, hsv.value), hsv.luminance }, list);
    }
    std::stable_sort(list.begin(), list.end(), CompareSortColor);
    for (auto const& entry : list) {
        dominantColors.push_back(entry.color);
        dominantWeights.push_back(entry.weight);
    }
    return dominantColors;
}

void ImageAnalyzer::PickBackgroundColor()
{
    using namespace RDImageColorAnalyzerDetail;
    auto const& dominant = DominantColors();
    if (dominant.empty())
        return;
    backgroundColor = dominant[0];
    if (backgroundColor.GetContrastWithLuminance(darkLimit) < backgroundMinimumContrast) {
        double best = backgroundColor.GetContrastWithLuminance(darkLimit);
        size_t last = dominant.size() >= 3 ? 2 : 1;
        for (size_t k = 1; k <= last && k < dominant.size(); ++k) {
            double weight = dominantWeights[k];
            if (!(weight > 0))
                break;
            double ratio = dominantWeights[0] / weight;
            if (!(ratio > 0.9 && ratio < 1.112))
                break;
            double contrast = dominant[k].GetContrastWithLuminance(darkLimit);
            if (contrast > best) {
                backgroundColor = dominant[k];
                best = contrast;
            }
        }
    }
    if (backgroundColor.GetContrastWithLuminance(darkLimit) < backgroundMinimumContrast) {
        auto hsv = backgroundColor.GetHSVColor();
        if (averageLuminance < darkLimit || backgroundColor.GetLuminance() < darkLimit) {
            hsv.saturation *= backgroundSaturationFactor;
            hsv.value *= backgroundValueFactor;
        }
        backgroundColor = ZCColor::CreateFromHSVColor(hsv);
    }
}

ZCColor ImageAnalyzer::EnhanceContrastWithColor(ZCColor const& color, ZCColor const& against, double k)
{
    auto hsv = color.GetHSVColor();
    double value = RDImageColorAnalyzerDetail::isDark(against) ? 1 - (1 - hsv.value) * k : hsv.value * k;
    auto result = ZCColor::CreateFromHSVDoubles(hsv.hue, hsv.saturation, value);
    result.alpha = color.alpha;
    return result;
}

void ImageAnalyzer::PickTextColors()
{
    using namespace RDImageColorAnalyzerDetail;
    auto const& D = DominantColors();
    ZCColor const B = backgroundColor;
    size_t n = D.size();
    bool found1 = false, found2 = false;
    if (n >= 2) {
        size_t bestIndex = 1, secondIndex = 1;
        double bestContrast = D[1].GetContrastWithColor(B), secondContrast = bestContrast;
        size_t start = n;
        for (size_t k = 0; k < n; ++k) {
            if (!found1 && contrastsWithColor(D[k], B)) {
                textColor = EnhanceContrastWithColor(D[k], B, textEnhancement);
                found1 = true;
                start = k + 1;
            }
            double ct = D[k].GetContrastWithColor(B);
            if (ct > secondContrast) {
                if (ct > bestContrast) {
                    secondIndex = bestIndex;
                    secondContrast = bestContrast;
                    bestIndex = k;
                    bestContrast = ct;
                } else {
                    secondIndex = k;
                    secondContrast = ct;
                }
            }
        }
        if (start < n)
            for (size_t k = start; k < n; ++k)
                if (contrastsEnoughWithColor(D[k], B)) {
                    secondaryTextColor = EnhanceContrastWithColor(D[k], B, textEnhancement);
                    found2 = true;
                    break;
                }
        if (!found1) {
            auto c = EnhanceContrastWithColor(D[bestIndex], B, preEnhancement);
            if (contrastsEnoughWithColor(c, B)) {
                textColor = EnhanceContrastWithColor(c, B, textEnhancement);
                found1 = true;
            }
        }
        if (!found2) {
            auto c = EnhanceContrastWithColor(D[secondIndex], B, preEnhancement);
            if (contrastsEnoughWithColor(c, B)) {
                secondaryTextColor = EnhanceContrastWithColor(c, B, textEnhancement);
                found2 = true;
            }
        }
    }
    bool backgroundDark = isDark(B);
    if (found1 && isDark(textColor) == backgroundDark)
        found1 = false;
    if (found2 && isDark(secondaryTextColor) == backgroundDark)
        found2 = false;
    ZCColor base = backgroundDark ? ZCColor(1, 1, 1, 1) : ZCColor(0, 0, 0, 1);
    if (!found1)
        textColor = base.CreateBlendedColorWithFraction(fallbackPrimary, B);
    if (!found2)
        secondaryTextColor = base.CreateBlendedColorWithFraction(fallbackSecondary, B);
    if (secondaryTextColor.GetContrastWithColor(B) > textColor.GetContrastWithColor(B))
        std::swap(textColor, secondaryTextColor);
}

ZCColor ImageAnalyzer::CalculateOneShadowColor(ZCColor const& color, ZCColor const& background)
{
    ZCColor base = color.GetLuminance() < background.GetLuminance() ? ZCColor(1, 1, 1, 1) : ZCColor(0, 0, 0, 1);
    double d = std::fabs(base.GetLuminance() - background.GetLuminance());
    double f = 1 - std::fma(2 * d, RDImageColorAnalyzerDetail::shadowFactor, 1);
    return base.CreateBlendedColorWithFraction(f, background);
}

void ImageAnalyzer::DoPostImageAnalysis()
{
    using RDImageColorAnalyzerDetail::preEnhancement;
    blendedTextColor = textColor.CreateBlendedColorWithFraction(preEnhancement, backgroundColor);
    blendedSecondaryTextColor = secondaryTextColor.CreateBlendedColorWithFraction(preEnhancement, backgroundColor);
    textShadowColor = CalculateOneShadowColor(textColor, backgroundColor);
    secondaryTextShadowColor = CalculateOneShadowColor(secondaryTextColor, backgroundColor);
    blendedTextShadowColor = CalculateOneShadowColor(blendedTextColor, backgroundColor);
    blendedSecondaryTextShadowColor = CalculateOneShadowColor(blendedSecondaryTextColor, backgroundColor);
}

bool AnalyzeImagePlease(QDDBitmapContext const* context, AnalyzedImageColors& record)
{
    if (!context)
        return false;
    ImageAnalyzer analyzer;
    if (!analyzer.AnalyzeImage(context))
        return false;
    record.backgroundColor = analyzer.backgroundColor;
    record.textColor = analyzer.textColor;
    record.secondaryTextColor = analyzer.secondaryTextColor;
    record.blendedTextColor = analyzer.blendedTextColor;
    record.blendedSecondaryTextColor = analyzer.blendedSecondaryTextColor;
    record.textShadowColor = analyzer.textShadowColor;
    record.secondaryTextShadowColor = analyzer.secondaryTextShadowColor;
    record.blendedTextShadowColor = analyzer.blendedTextShadowColor;
    record.blendedSecondaryTextShadowColor = analyzer.blendedSecondaryTextShadowColor;
    record.isValid = true;
    record.isBackgroundLight = !RDImageColorAnalyzerDetail::isDark(record.backgroundColor);
    record.isTextLight = !RDImageColorAnalyzerDetail::isDark(record.textColor);
    record.isSecondaryTextLight = !RDImageColorAnalyzerDetail::isDark(record.secondaryTextColor);
    return true;
}

AnalyzedImageColors RDImageColorAnalyzer::analyzeImage(OsImage const& image)
{
    AnalyzedImageColors record;
    if (image.isEmpty() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0)
        return record;
    // Option 3: premultiplied alpha first, 32-bit little-endian.
    auto context = QDDBitmapContextCreate(3, RDImageColorAnalyzerDetail::thumbnailSide, RDImageColorAnalyzerDetail::thumbnailSide);
    if (!context)
        return record;
    context->setInterpolationQualityHigh(true);
    context->drawImage(image);
    AnalyzeImagePlease(context.get(), record);
    return record;
}

std::optional<OsColor> RDImageColorAnalyzer::analyzeColor(OsImage const& image)
{
    auto record = analyzeImage(image);
    if (!record.isValid)
        return std::nullopt;
    auto const& c = record.backgroundColor;
    return OsColor::colorWithRGBA(c.red, c.green, c.blue, c.alpha);
}

bool RDImageColorAnalyzer::isDarkColor(OsColor const& color)
{
    return GetColorLuminanceTypeOfColor(ZCColor(color)) == 1;
}

double RDImageColorAnalyzer::colorLuminance(OsColor const& color)
{
    return ZCColor(color).GetLuminance();
}
