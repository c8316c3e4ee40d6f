#pragma once

#include "OsDeclView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ThemeFontViewModel;
class ThemeOptionsEventHandling;
class ThemeOptionsViewModel;
struct BookThemeEntity;

// How the screen that presents the theme options closes them. The
// reading-settings sheet supplies it; without it the editor cannot close
// itself.
using ThemeOptionsDismissAction = std::shared_ptr<std::function<void()> const>;
inline OsDeclEnvironmentKey<ThemeOptionsDismissAction> const ThemeOptionsDismissKey { "presentationMode.dismiss", nullptr };

// The editor of the current reading theme: the theme's name between
// "Cancel" and "Done" over a live preview, the font and bold text, an
// optional custom layout (line, character and word spacing, justification,
// columns) and a reset of a customised theme to the theme it came from. It
// writes no theme itself: every change goes to the event handler, and the
// editor shows the theme the view model then publishes. The reader's
// ChromeStyle must be in its environment.
struct ThemeOptionsView : OsDeclComponentOf<ThemeOptionsView> {
    std::shared_ptr<ThemeOptionsEventHandling> eventHandler;
    std::shared_ptr<ThemeOptionsViewModel> viewModel;

    static std::shared_ptr<ThemeOptionsView> create(std::shared_ptr<ThemeOptionsEventHandling> eventHandler,
        std::shared_ptr<ThemeOptionsViewModel> viewModel);

    // The sliders' value texts when the view model has no localised one.
    static std::string lineHeightText(std::optional<std::string> const& localized, double value);
    static std::string letterSpacingText(std::optional<std::string> const& localized, double value);
    static std::string wordSpacingText(std::optional<std::string> const& localized, double value);

    // Where the preview fades out: towards the bottom for horizontal text;
    // for vertical text a right-to-left book stays visible on the physical
    // right and fades on the left, a left-to-right one the other way about,
    // whatever the layout direction.
    enum class PreviewFade { bottom, left, right };
    static PreviewFade previewFade(bool isVerticalText, bool isRTL);
    // The header keeps readable on the theme's own background.
    static OsDeclColorScheme headerColorScheme(BookThemeEntity const&);
    // Some dark themes get a faint white veil over their band.
    static bool hasBandTint(BookThemeEntity const&);
    static OsFloat previewHeight(std::optional<OsDeclSizeClass> verticalSizeClass);
    // The size category of the preview: the model's, else medium.
    static OsContentSizeCategory previewSizeCategory(std::string const& category);
    // The name the font row shows.
    static std::string fontRowName(std::shared_ptr<ThemeFontViewModel> const&);
    // The view model's fonts for the sample and the body text.
    static OsDeclFont titleFont(ThemeOptionsViewModel const&, OsFloat size);
    static OsDeclFont font(ThemeOptionsViewModel const&, OsFloat size);

    OsDeclView body(OsDeclContext&) const override;
};
