#include "ThemeButton.h"

#include "AccessibilityModifiers.h"
#include "OsBundle.h"
#include "ReadingSettingsViewModel.h"
#include "ReaderLayoutMetrics.h"
#include "TextFormatSizeLabel.h"

#include <algorithm>

OsDeclPreferenceKey<OsFloat> const HeightPreferenceKey { "HeightPreferenceKey", 0, OsDeclPreferenceMax<OsFloat>() };
OsDeclPreferenceKey<OsFloat> const WidthPreferenceKey { "WidthPreferenceKey", 0, OsDeclPreferenceMax<OsFloat>() };

namespace ThemeButtonDetail {

std::string tileText(std::string const& key)
{
    return OsBundle::mainBundle()->localizedString(key, "", "");
}

}

OsDeclFont themeFont(BookThemeViewModel const& theme, OsFloat size)
{
    auto font = theme.fontFamily().empty() ? OsDeclFont::system(size) : OsDeclFont::custom(theme.fontFamily(), size);
    return theme.isFontBolded() ? font.bold() : font;
}

bool ThemeButton::isSelected() const
{
    auto current = currentTheme ? currentTheme.value() : nullptr;
    return current && theme && current->title() == theme->title();
}

void ThemeButton::select() const
{
    if (currentTheme)
        currentTheme.set(theme);
}

OsDeclView ThemeButton::body(OsDeclContext& context) const
{
    if (!theme)
        return OsDeclEmpty();
    auto self = *this;
    bool selected = isSelected();
    TextFormatSizeLabel label;
    label.font = themeFont(*theme, 30);
    label.language = theme->language();
    auto sample = OsDeclMake<TextFormatSizeLabel>(std::move(label));
    auto title = OsDeclText(theme->title()).font(themeFont(*theme, normalFontSize)).lineLimit(1);
    auto content = OsDeclVStack({
                                    OsDeclSpacer().frame(std::nullopt, 35),
                                    sample.foregroundColor(theme->textColor()),
                                    OsDeclSpacer().frame(std::nullopt, 20),
                                    title.foregroundColor(theme->textColor()),
                                    OsDeclSpacer().frame(std::nullopt, 10),
                                })
                       .background(OsDeclGeometryReader([](OsDeclGeometryProxy const& proxy) {
                           return OsDeclColor(OsColor::clearColor()).preference(HeightPreferenceKey, proxy.size.height);
                       }));
    auto border = selected ? OsColor::labelColor() : OsColor::quaternaryLabelColor();
    // Unselected tiles are outlined by one display pixel.
    auto displayScale = context.environment(OsDeclEnvDisplayScale);
    OsFloat pixelLength = displayScale > 0 ? 1 / displayScale : 1;
    OsFloat borderWidth = selected ? selectedBorderWidth : pixelLength;
    auto resetTitle = ThemeButtonDetail::tileText("Reset Theme");
    auto tile = content.padding(OsDeclEdgeInsets { 12, 8, 18, 8 })
                    .frame(OsDeclView::FlexibleFrame { .maxWidth = std::numeric_limits<OsFloat>::infinity() })
                    .frame(std::nullopt, height)
                    .background(theme->backgroundColor())
                    .cornerRadius(ReaderLayoutMetrics::readerCornerRadius)
                    .border(border, borderWidth)
                    .cornerRadius(ReaderLayoutMetrics::readerCornerRadius);
    tile = OsDeclContextMenu(tile,
        {
            OsDeclMenuItem { resetTitle, "arrow.triangle.2.circlepath.circle", [self] { if (self.didTapReset) self.didTapReset(self.theme); }, "destructive", {} },
            OsDeclMenuItem { ThemeButtonDetail::tileText("Theme Options"), "gearshape", [self] { if (self.didTapOptions) self.didTapOptions(self.theme); }, "", {} },
        });
    auto outer = OsDeclVStack({ tile }).background(OsDeclGeometryReader([](OsDeclGeometryProxy const& proxy) {
        return OsDeclColor(OsColor::clearColor()).preference(WidthPreferenceKey, proxy.size.width);
    }));
    outer = outer.accessibilityElementCombine()
                .accessibilityLabel(theme->title())
                .accessibilityValue(theme->accessibilityDescription())
                .accessibilityIdentifier("ThemeButton " + theme->title());
    outer = accessibilityConditionallySelected(outer, selected);
    outer = accessibilityConditionalHint(outer, !selected, ThemeButtonDetail::tileText("Double tap to select"));
    return outer.accessibilityAddTraits({ "button" })
        .accessibilityAction(resetTitle, [self] { if (self.didTapReset) self.didTapReset(self.theme); })
        .accessibilityAction(ThemeButtonDetail::tileText("Open theme options menu"), [self] { if (self.didTapOptions) self.didTapOptions(self.theme); })
        .onTapGesture([self] { self.select(); });
}

OsFloat ThemeCheckmarkView::scaledValue(OsFloat base, OsContentSizeCategory category)
{
    auto body = OsDeclFont::style(OsDeclTextStyle::Body);
    return base * body.resolvedPointSize(category) / body.resolvedPointSize(OsContentSizeCategory::Large);
}

OsDeclView ThemeCheckmarkView::body(OsDeclContext& context) const
{
    auto value = scaledValue(scale, context.environment(OsDeclEnvContentSizeCategory));
    auto font = OsDeclFont::style(OsDeclTextStyle::Body).weighted(OsDeclFontWeight::Semibold);
    // The image scale is a step of the symbol's size against its font.
    if (usesSmallImageScale(value))
        font.pointSize = font.resolvedPointSize(context.environment(OsDeclEnvContentSizeCategory)) * 0.8, font.textStyle.reset();
    return OsDeclImage("checkmark").foregroundColor(OsColor::labelColor()).font(font).accessibilityIdentifier(usesSmallImageScale(value) ? "checkmark small" : "checkmark large");
}

OsDeclView Grid::body(OsDeclContext&) const
{
    OsDeclViews cells;
    for (int item : items)
        cells.push_back((content ? content(item) : OsDeclEmpty()).id(std::to_string(item)));
    // Rows stand 16 points apart; each cell is centred in its column.
    return OsDeclLazyVGridAdaptive(std::move(cells), minimumColumnWidth, std::nullopt, columnSpacing);
}
