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
