#pragma once

#include "OsDeclView.h"
#include "OsDevice.h"
#include "OsLog.h"

#include <functional>
#include <memory>

class BookThemeViewModel;
class ReadingSettingsEventHandling;
class ReadingSettingsViewModel;
class ThemeAppearanceManager;

// The reader's "Themes & Settings" sheet: text size with its indicator
// dots, paged or scrolled layout, page-turn style, appearance, the theme
// tiles and the theme options. It keeps no reading settings of its own:
// it shows the view model and reports every choice to the event handler.
// The presenter puts ChromeStyle, OrientationLockHintViewModel and
// REActionMenuState into its environment.
struct ReadingSettingsView : OsDeclComponentOf<ReadingSettingsView> {
    std::shared_ptr<ReadingSettingsEventHandling> eventHandler;
    std::shared_ptr<ReadingSettingsViewModel> viewModel;
    std::function<void()> dismiss;
    // The appearance manager the appearance button edits (the shared one
    // when none is given).
    std::shared_ptr<ThemeAppearanceManager> appearanceManager;

    static std::shared_ptr<ReadingSettingsView> create(std::shared_ptr<ReadingSettingsEventHandling> eventHandler,
        std::shared_ptr<ReadingSettingsViewModel> viewModel, std::function<void()> dismiss);

    OsDeclView body(OsDeclContext&) const override;
};
