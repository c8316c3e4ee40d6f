#include "OsFont.h"

#include "OsLog.h"
#include "OsPangoPrivate.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace OsFontDetail {
static std::atomic<uint64_t>& fontGeneration()
{
    static std::atomic<uint64_t> generation { 0 };
    return generation;
}

static std::mutex& fontconfigLock()
{
    static std::mutex lock;
    return lock;
}

static int pangoWeight(OsFontWeight weight)
{
    struct Step {
        double weight;
        int pango;
    };
    static constexpr Step steps[] = { { -0.8, 100 }, { -0.6, 200 }, { -0.4, 300 }, { 0, 400 }, { 0.23, 500 }, { 0.3, 600 },
        { 0.4, 700 }, { 0.56, 800 }, { 0.62, 900 } };
    int best = 400;
    double distance = 10;
    for (auto const& step : steps) {
        if (std::fabs(step.weight - weight) < distance) {
            distance = std::fabs(step.weight - weight);
            best = step.pango;
        }
    }
    return best;
}

struct Metrics {
    double ascender, descender, capHeight, xHeight;
};

static Metrics metricsOf(OsFont const& font)
{
    PangoFontDescription* description = OsPangoFontDescription(font);
    PangoFont* pangoFont = pango_context_load_font(OsPangoContext(), description);
    pango_font_description_free(description);
    Metrics metrics { font.pointSize * 0.8, -font.pointSize * 0.2, font.pointSize * 0.7, font.pointSize * 0.5 };
    if (!pangoFont)
        return metrics;
    PangoFontMetrics* pm = pango_font_get_metrics(pangoFont, nullptr);
    metrics.ascender = pango_font_metrics_get_ascent(pm) / double(PANGO_SCALE);
    metrics.descender = -pango_font_metrics_get_descent(pm) / double(PANGO_SCALE);
    pango_font_metrics_unref(pm);
    if (hb_font_t* hb = pango_font_get_hb_font(pangoFont)) {
        int xScale = 0, yScale = 0;
        hb_font_get_scale(hb, &xScale, &yScale);
        hb_position_t value = 0;
        // The hb font's scale is the size in pango units.
        double toPoints = yScale ? font.pointSize / yScale : 0;
        if (hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_CAP_HEIGHT, &value) && toPoints)
            metrics.capHeight = value * toPoints;
        if (hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_X_HEIGHT, &value) && toPoints)
            metrics.xHeight = value * toPoints;
    }
    g_object_unref(pangoFont);
    return metrics;
}

// Point sizes per content-size category, extra small to the largest
// accessibility size.
static std::array<double, 12> const& sizesFor(OsFontTextStyle style)
{
    static std::array<std::array<double, 12>, 11> const table { {
        { 31, 32, 33, 34, 36, 38, 40, 44, 48, 52, 56, 60 },  // large title
        { 25, 26, 27, 28, 30, 32, 34, 38, 43, 48, 53, 58 },  // title 1
        { 19, 20, 21, 22, 24, 26, 28, 34, 39, 44, 50, 56 },  // title 2
        { 17, 18, 19, 20, 22, 24, 26, 31, 37, 43, 49, 55 },  // title 3
        { 14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53 },  // headline
        { 14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53 },  // body
        { 13, 14, 15, 16, 18, 20, 22, 26, 32, 38, 44, 51 },  // callout
        { 12, 13, 14, 15, 17, 19, 21, 25, 30, 36, 42, 49 },  // subheadline
        { 12, 12, 12, 13, 15, 17, 19, 23, 27, 33, 38, 44 },  // footnote
        { 11, 11, 11, 12, 14, 16, 18, 22, 26, 32, 37, 43 },  // caption 1
        { 11, 11, 11, 11, 13, 15, 17, 20, 24, 29, 34, 41 },  // caption 2
    } };
    return table[size_t(style)];
}

static std::string stringProperty(FcPattern* pattern, char const* property, int index = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, property, index, &value) == FcResultMatch && value)
        return reinterpret_cast<char const*>(value);
    return {};
}
} // namespace OsFontDetail

PangoContext* OsPangoContext()
{
    struct Holder {
        PangoContext* context { nullptr };
        uint64_t generation { 0 };
        ~Holder()
        {
            if (context)
                g_object_unref(context);
        }
    };
    thread_local Holder holder;
    uint64_t generation = OsFontDetail::fontGeneration().load();
    if (holder.context && holder.generation == generation)
        return holder.context;
    if (holder.context)
        g_object_unref(holder.context);
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (holder.generation != generation && PANGO_IS_FC_FONT_MAP(map))
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    holder.context = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(holder.context, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(holder.context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(holder.context, false);
    holder.generation = generation;
    return holder.context;
}

PangoFontDescription* OsPangoFontDescription(OsFont const& font)
{
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description,
        font.familyName.empty() ? OsFontCatalog::systemFamilyName().c_str() : font.familyName.c_str());
    pango_font_description_set_absolute_size(description, std::max(0.1, font.pointSize) * PANGO_SCALE);
    pango_font_description_set_weight(description, PangoWeight(OsFontDetail::pangoWeight(font.weight)));
    pango_font_description_set_style(description, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

void OsPangoFontsChanged()
{
    ++OsFontDetail::fontGeneration();
}

bool OsContentSizeCategoryIsAccessibilityCategory(OsContentSizeCategory category)
{
    return category >= OsContentSizeCategory::AccessibilityMedium;
}

OsFont OsFont::systemFontOfSize(double size, OsFontWeight weight)
{
    return { OsFontCatalog::systemFamilyName(), size, weight, false };
}

OsFont OsFont::italicSystemFontOfSize(double size)
{
    return { OsFontCatalog::systemFamilyName(), size, OsFontWeightRegular, true };
}

OsFont OsFont::monospacedSystemFontOfSize(double size, OsFontWeight weight)
{
    return { OsFontCatalog::monospacedFamilyName(), size, weight, false };
}

std::optional<OsFont> OsFont::fontWithName(std::string const& name, double size)
{
    if (name.empty())
        return std::nullopt;
    if (OsFontCatalog::isFamilyAvailable(name))
        return OsFont { name, size, OsFontWeightRegular, false };
    // A face name: the family followed by the style words.
    for (auto const& family : OsFontCatalog::familyNames()) {
        if (name.size() <= family.size() || name.compare(0, family.size(), family) != 0 || name[family.size()] != ' ')
            continue;
        for (auto const& face : OsFontCatalog::fontNamesForFamilyName(family)) {
            if (face != name)
                continue;
            std::string style = name.substr(family.size() + 1);
            OsFont font { family, size, OsFontWeightRegular, false };
            font.italic = style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos;
            if (style.find("ExtraLight") != std::string::npos || style.find("UltraLight") != std::string::npos)
                font.weight = OsFontWeightUltraLight;
            else if (style.find("Light") != std::string::npos)
                font.weight = OsFontWeightLight;
            else if (style.find("Semibold") != std::string::npos || style.find("SemiBold") != std::string::npos)
                font.weight = OsFontWeightSemibold;
            else if (style.find("ExtraBold") != std::string::npos || style.find("Heavy") != std::string::npos)
                font.weight = OsFontWeightHeavy;
            else if (style.find("Black") != std::string::npos)
                font.weight = OsFontWeightBlack;
            else if (style.find("Bold") != std::string::npos)
                font.weight = OsFontWeightBold;
            else if (style.find("Medium") != std::string::npos)
                font.weight = OsFontWeightMedium;
            return font;
        }
    }
    return std::nullopt;
}

double OsFont::pointSizeForTextStyle(OsFontTextStyle style, OsContentSizeCategory category)
{
    size_t index = std::clamp<size_t>(size_t(category), 0, 11);
    return OsFontDetail::sizesFor(style)[index];
}

OsFont OsFont::preferredFontForTextStyle(OsFontTextStyle style, OsContentSizeCategory category)
{
    OsFontWeight weight = style == OsFontTextStyle::Headline ? OsFontWeightSemibold : OsFontWeightRegular;
    return systemFontOfSize(pointSizeForTextStyle(style, category), weight);
}

OsFont OsFont::withSize(double size) const
{
    OsFont font = *this;
    font.pointSize = size;
    return font;
}

OsFont OsFont::withWeight(OsFontWeight weight) const
{
    OsFont font = *this;
    font.weight = weight;
    return font;
}

OsFont OsFont::withItalic(bool value) const
{
    OsFont font = *this;
    font.italic = value;
    return font;
}

std::string OsFont::fontName() const
{
    std::string name = familyName.empty() ? OsFontCatalog::systemFamilyName() : familyName;
    std::string style;
    int w = OsFontDetail::pangoWeight(weight);
    if (w <= 200)
        style = "ExtraLight";
    else if (w == 300)
        style = "Light";
    else if (w == 500)
        style = "Medium";
    else if (w == 600)
        style = "Semibold";
    else if (w == 700)
        style = "Bold";
    else if (w >= 800)
        style = "Black";
    if (italic)
        style += style.empty() ? "Italic" : " Italic";
    return style.empty() ? name : name + " " + style;
}

double OsFont::ascender() const { return OsFontDetail::metricsOf(*this).ascender; }
double OsFont::descender() const { return OsFontDetail::metricsOf(*this).descender; }
double OsFont::lineHeight() const
{
    auto metrics = OsFontDetail::metricsOf(*this);
    return metrics.ascender - metrics.descender;
}
double OsFont::capHeight() const { return OsFontDetail::metricsOf(*this).capHeight; }
double OsFont::xHeight() const { return OsFontDetail::metricsOf(*this).xHeight; }

std::vector<std::string> OsFontCatalog::familyNames()
{
    std::lock_guard lock(OsFontDetail::fontconfigLock());
    std::set<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            // The first family name is the font's own; later ones are aliases.
            auto name = OsFontDetail::stringProperty(set->fonts[i], FC_FAMILY);
            if (!name.empty())
                names.insert(name);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return { names.begin(), names.end() };
}

std::vector<std::string> OsFontCatalog::fontNamesForFamilyName(std::string const& family)
{
    std::lock_guard lock(OsFontDetail::fontconfigLock());
    std::set<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            if (OsFontDetail::stringProperty(set->fonts[i], FC_FAMILY) != family)
                continue;
            auto style = OsFontDetail::stringProperty(set->fonts[i], FC_STYLE);
            names.insert(style.empty() || style == "Book" || style == "Regular" || style == "Roman" ? family : family + " " + style);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return { names.begin(), names.end() };
}

bool OsFontCatalog::isFamilyAvailable(std::string const& family)
{
    auto names = familyNames();
    return std::binary_search(names.begin(), names.end(), family);
}

std::string OsFontCatalog::displayNameForFamily(std::string const& family)
{
    std::lock_guard lock(OsFontDetail::fontconfigLock());
    std::string display = family;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        if (set->nfont > 0) {
            for (int i = 0;; ++i) {
                auto lang = OsFontDetail::stringProperty(set->fonts[0], FC_FAMILYLANG, i);
                auto name = OsFontDetail::stringProperty(set->fonts[0], FC_FAMILY, i);
                if (name.empty())
                    break;
                if (lang == "en") {
                    display = name;
                    break;
                }
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return display;
}

namespace OsFontDetail {
static std::string matchFamily(char const* request)
{
    std::lock_guard lock(fontconfigLock());
    FcPattern* pattern = FcNameParse(reinterpret_cast<FcChar8 const*>(request));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    std::string family;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        family = stringProperty(match, FC_FAMILY);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}
} // namespace OsFontDetail

std::string OsFontCatalog::systemFamilyName()
{
    static std::string const family = [] {
        if (isFamilyAvailable("DejaVu Sans"))
            return std::string("DejaVu Sans");
        auto matched = OsFontDetail::matchFamily("sans-serif");
        return matched.empty() ? std::string("sans-serif") : matched;
    }();
    return family;
}

std::string OsFontCatalog::monospacedFamilyName()
{
    static std::string const family = [] {
        if (isFamilyAvailable("DejaVu Sans Mono"))
            return std::string("DejaVu Sans Mono");
        auto matched = OsFontDetail::matchFamily("monospace");
        return matched.empty() ? std::string("monospace") : matched;
    }();
    return family;
}

OsResult<std::vector<std::string>> OsFontCatalog::registerFontFile(std::string const& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return OsError(OsPlatformError::NotFound, "there is no font file at " + path);
    std::vector<std::string> families;
    {
        std::lock_guard lock(OsFontDetail::fontconfigLock());
        int count = 0;
        FcBlanks* blanks = nullptr;
        for (int index = 0;; ++index) {
            FcPattern* face = FcFreeTypeQuery(reinterpret_cast<FcChar8 const*>(path.c_str()), index, blanks, &count);
            if (!face)
                break;
            auto family = OsFontDetail::stringProperty(face, FC_FAMILY);
            if (!family.empty() && std::find(families.begin(), families.end(), family) == families.end())
                families.push_back(family);
            FcPatternDestroy(face);
            if (index + 1 >= count)
                break;
        }
        if (families.empty())
            return OsError(OsPlatformError::Malformed, path + " holds no font");
        if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<FcChar8 const*>(path.c_str())))
            return OsError(OsPlatformError::Malformed, "fontconfig refused " + path);
    }
    OsPangoFontsChanged();
    return families;
}
