#include "RDGenericBookCover.h"

#include "OsGraphicsContext.h"
#include "OsTextLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace RDGenericBookCoverDetail {
struct Template {
    char const* name;
    OsColor background;
    OsColor band;
    OsColor text;
};

std::array<Template, 6> const& templates()
{
    static std::array<Template, 6> const list { {
        { "slate", OsColor::colorWithRGBA(0.20, 0.24, 0.29), OsColor::colorWithRGBA(0.31, 0.36, 0.42), OsColor::colorWithWhite(0.96) },
        { "linen", OsColor::colorWithRGBA(0.93, 0.90, 0.84), OsColor::colorWithRGBA(0.80, 0.74, 0.64), OsColor::colorWithWhite(0.15) },
        { "harbour", OsColor::colorWithRGBA(0.12, 0.33, 0.45), OsColor::colorWithRGBA(0.85, 0.70, 0.38), OsColor::colorWithWhite(0.97) },
        { "meadow", OsColor::colorWithRGBA(0.27, 0.42, 0.30), OsColor::colorWithRGBA(0.86, 0.83, 0.68), OsColor::colorWithWhite(0.97) },
        { "ember", OsColor::colorWithRGBA(0.55, 0.18, 0.16), OsColor::colorWithRGBA(0.93, 0.80, 0.62), OsColor::colorWithWhite(0.98) },
        { "plain", OsColor::colorWithWhite(0.86), OsColor::colorWithWhite(0.74), OsColor::colorWithWhite(0.25) },
    } };
    return list;
}

Template const* find(std::string const& name)
{
    for (auto const& entry : templates())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// Stable across runs and platforms (FNV-1a).
uint64_t stableHash(std::string const& text)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

void drawText(OsGraphicsContext& context, std::string const& text, OsFont const& font, OsColor const& color, OsRect const& box,
    int64_t lines, OsTextAlignment alignment)
{
    if (text.empty() || box.size.width <= 0)
        return;
    OsTextLayout layout(text, font, box.size.width, lines, OsLineBreakMode::ByTruncatingTail, alignment);
    layout.draw(context, box.origin, color);
}

std::optional<OsImage> draw(Template const& style, std::string const& title, std::string const& author, bool rightToLeft,
    RDGenericBookCoverLayout layout, OsSize pixelSize, bool preorder, bool audiobook)
{
    if (!(pixelSize.width >= 1 && pixelSize.height >= 1) || pixelSize.width > 8192 || pixelSize.height > 8192)
        return std::nullopt;
    OsSize size { std::floor(pixelSize.width), std::floor(pixelSize.height) };
    OsImageContext image(size, 1, true);
    auto& context = image.context();
    double w = size.width, h = size.height;
    context.setFillColor(style.background);
    context.fillRect({ { 0, 0 }, size });
    // A band across the cover (down the side for vertical text).
    context.setFillColor(style.band);
    if (layout == RDGenericBookCoverLayout::Vertical)
        context.fillRect({ { rightToLeft ? w * 0.04 : w * 0.88, 0 }, { w * 0.08, h } });
    else
        context.fillRect({ { 0, h * 0.62 }, { w, h * 0.035 } });
    double unit = std::min(w, h * 2 / 3);
    double margin = unit * 0.09;
    auto alignment = rightToLeft ? OsTextAlignment::Right : OsTextAlignment::Left;
    if (audiobook)
        alignment = OsTextAlignment::Center;
    OsFont titleFont = OsFont::boldSystemFontOfSize(std::max(6.0, unit * 0.105));
    OsFont authorFont = OsFont::systemFontOfSize(std::max(5.0, unit * 0.07));
    drawText(context, title, titleFont, style.text, { { margin, h * 0.12 }, { w - 2 * margin, h * 0.45 } }, 4, alignment);
    drawText(context, author, authorFont, style.text, { { margin, h * 0.70 }, { w - 2 * margin, h * 0.2 } }, 2, alignment);
    if (preorder) {
        context.setFillColor(OsColor::colorWithWhite(0, 0.35));
        context.fillRect({ { 0, h * 0.9 }, { w, h * 0.1 } });
    }
    return image.image();
}
}

RDGenericBookCoverLayout RDGenericBookCoverLayoutFromLanguageAndVerticality(std::string const& language, bool vertical)
{
    auto primary = language.substr(0, language.find_first_of("-_"));
    bool verticalScript = primary == "ja" || primary == "zh" || primary == "ko";
    return vertical && verticalScript ? RDGenericBookCoverLayout::Vertical : RDGenericBookCoverLayout::Horizontal;
}

bool RDGenericBookCoverTemplateNameValid(std::string const& templateName)
{
    return RDGenericBookCoverDetail::find(templateName) != nullptr;
}

std::string RDGenericBookCoverTemplateNameForItemID(std::string const& itemID)
{
    auto const& list = RDGenericBookCoverDetail::templates();
    // The plain template is kept for placeholders.
    return list[RDGenericBookCoverDetail::stableHash(itemID) % (list.size() - 1)].name;
}

std::optional<OsImage> RDGenericBookCoverCreateImageWithTemplate(std::string const& title, std::string const& author, double,
    bool rightToLeft, RDGenericBookCoverLayout layout, std::string const& templateName, OsSize pixelSize)
{
    auto const* style = RDGenericBookCoverDetail::find(templateName);
    if (!style)
        return std::nullopt;
    return RDGenericBookCoverDetail::draw(*style, title, author, rightToLeft, layout, pixelSize, false, false);
}

std::optional<OsImage> RDGenericBookCoverCreateImageWithItemIDAndLayout(std::string const& title, std::string const& author, double scale,
    bool rightToLeft, std::string const& itemID, RDGenericBookCoverLayout layout, OsSize pixelSize)
{
    return RDGenericBookCoverCreateImageWithTemplate(title, author, scale, rightToLeft, layout, RDGenericBookCoverTemplateNameForItemID(itemID),
        pixelSize);
}

std::optional<OsImage> RDGenericBookCoverCreateImage(std::string const& title, std::string const& author, uint32_t options, OsSize pixelSize)
{
    auto const* style = RDGenericBookCoverDetail::find(RDGenericBookCoverTemplateNameForItemID(title + "\n" + author));
    return RDGenericBookCoverDetail::draw(*style, title, author, options & RDGenericBookCoverOptionRightToLeft, RDGenericBookCoverLayout::Horizontal,
        pixelSize, options & RDGenericBookCoverOptionPreorder, options & RDGenericBookCoverOptionAudiobook);
}

std::optional<OsImage> RDGenericBookCoverCreateImageWithStyle(int64_t style, std::string const& title, std::string const& author, OsSize pixelSize)
{
    if (style != 7)
        return std::nullopt;
    return RDGenericBookCoverDetail::draw(*RDGenericBookCoverDetail::find("plain"), title, author, false, RDGenericBookCoverLayout::Horizontal,
        pixelSize, false, false);
}
