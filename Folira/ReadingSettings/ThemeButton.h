#pragma once

#include "OsDeclView.h"

#include <functional>
#include <memory>

class BookThemeViewModel;

// The largest height and width of the theme tiles' contents.
extern OsDeclPreferenceKey<OsFloat> const HeightPreferenceKey;
extern OsDeclPreferenceKey<OsFloat> const WidthPreferenceKey;

// One theme tile: the theme's page colour, its two-letter sample and title
// in its font and text colour; the current theme (judged by title) carries
// a heavy border. A tap makes the theme current; "Reset Theme" and "Theme
// Options" come from its context menu and accessibility actions.
struct ThemeButton : OsDeclComponentOf<ThemeButton> {
    std::function<void(std::shared_ptr<BookThemeViewModel> const&)> didTapReset;
    std::function<void(std::shared_ptr<BookThemeViewModel> const&)> didTapOptions;
    std::shared_ptr<BookThemeViewModel> theme;
    OsDeclBinding<std::shared_ptr<BookThemeViewModel>> currentTheme;
    OsFloat width { 80 };
    OsFloat height { 80 };

    static constexpr OsFloat normalFontSize = 15;
    static constexpr OsFloat booksCaption2FontSize = 11;
    static constexpr OsFloat selectedBorderWidth = 3;

    bool isSelected() const;
    void select() const;
    OsDeclView body(OsDeclContext&) const override;
};

// The theme's font at a size: its own family, bold when the theme says so.
OsDeclFont themeFont(BookThemeViewModel const&, OsFloat size);

// The checkmark beside the chosen font: small once the scaled value of its
// metric (which grows with the user's text size) exceeds 2, else large.
struct ThemeCheckmarkView : OsDeclComponentOf<ThemeCheckmarkView> {
    // Base value of the metric, scaled relative to the body text style.
    OsFloat scale { 1 };

    static OsFloat scaledValue(OsFloat base, OsContentSizeCategory);
    static bool usesSmallImageScale(OsFloat scaledValue) { return scaledValue > 2; }
    bool operator==(ThemeCheckmarkView const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};

// A lazy vertical grid of one cell per integer item, the item also being
// the cell's identity; 16 points between rows.
struct Grid : OsDeclComponentOf<Grid> {
    std::vector<int> items;
    // Cells of at least this width share the row, this far apart.
    OsFloat minimumColumnWidth { 0 };
    std::optional<OsFloat> columnSpacing;
    std::function<OsDeclView(int)> content;

    OsDeclView body(OsDeclContext&) const override;
};
