#pragma once

#include "OsResult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Font weights on the platform's scale (-1...1, regular 0).
using OsFontWeight = double;
inline constexpr OsFontWeight OsFontWeightUltraLight = -0.8;
inline constexpr OsFontWeight OsFontWeightThin = -0.6;
inline constexpr OsFontWeight OsFontWeightLight = -0.4;
inline constexpr OsFontWeight OsFontWeightRegular = 0;
inline constexpr OsFontWeight OsFontWeightMedium = 0.23;
inline constexpr OsFontWeight OsFontWeightSemibold = 0.3;
inline constexpr OsFontWeight OsFontWeightBold = 0.4;
inline constexpr OsFontWeight OsFontWeightHeavy = 0.56;
inline constexpr OsFontWeight OsFontWeightBlack = 0.62;

// The reader's preferred text size, smallest to largest.
enum class OsContentSizeCategory : int64_t {
    ExtraSmall = 0, Small, Medium, Large, ExtraLarge, ExtraExtraLarge, ExtraExtraExtraLarge,
    AccessibilityMedium, AccessibilityLarge, AccessibilityExtraLarge, AccessibilityExtraExtraLarge,
    AccessibilityExtraExtraExtraLarge,
};
bool OsContentSizeCategoryIsAccessibilityCategory(OsContentSizeCategory);

enum class OsFontTextStyle : int64_t {
    LargeTitle, Title1, Title2, Title3, Headline, Body, Callout, Subheadline, Footnote, Caption1, Caption2,
};

// A font: a family, a size in points, a weight and a slant. Metrics come
// from the installed face that fontconfig picks for them.
struct OsFont {
    std::string familyName;
    double pointSize { 17 };
    OsFontWeight weight { OsFontWeightRegular };
    bool italic { false };

    static OsFont systemFontOfSize(double size, OsFontWeight = OsFontWeightRegular);
    static OsFont boldSystemFontOfSize(double size) { return systemFontOfSize(size, OsFontWeightBold); }
    static OsFont italicSystemFontOfSize(double size);
    static OsFont monospacedSystemFontOfSize(double size, OsFontWeight = OsFontWeightRegular);
    // A family name ("DejaVu Serif") or a face name ("DejaVu Serif Bold
    // Italic"); none when no installed font has that name.
    static std::optional<OsFont> fontWithName(std::string const& name, double size);
    // The size (and weight) of a text style at a content-size category.
    static OsFont preferredFontForTextStyle(OsFontTextStyle, OsContentSizeCategory = OsContentSizeCategory::Large);
    static double pointSizeForTextStyle(OsFontTextStyle, OsContentSizeCategory);

    OsFont withSize(double size) const;
    OsFont withWeight(OsFontWeight) const;
    OsFont withItalic(bool) const;

    // "DejaVu Sans Bold", as the catalogue lists faces.
    std::string fontName() const;
    // Vertical metrics in points; the descender is negative.
    double ascender() const;
    double descender() const;
    double lineHeight() const;
    double capHeight() const;
    double xHeight() const;

    bool operator==(OsFont const&) const = default;
};

// The installed fonts, through fontconfig.
class OsFontCatalog {
public:
    // Sorted, without duplicates.
    static std::vector<std::string> familyNames();
    // The face names of a family ("DejaVu Sans", "DejaVu Sans Bold"...).
    static std::vector<std::string> fontNamesForFamilyName(std::string const& family);
    static bool isFamilyAvailable(std::string const& family);
    // The family's name for people (its English name when it has several).
    static std::string displayNameForFamily(std::string const& family);
    // The interface's family: DejaVu Sans (which setup installs, so that
    // measurements agree between machines), else the sans-serif default.
    static std::string systemFamilyName();
    static std::string monospacedFamilyName();
    // Makes a font file's families available to this process. Errors:
    // OsPlatformError::NotFound for a missing file, Malformed when it holds
    // no font.
    static OsResult<std::vector<std::string>> registerFontFile(std::string const& path);
};
