#pragma once

#include "BEBookLayoutMode.h"
#include "OsAnyCancellable.h"
#include "OsDispatch.h"
#include "OsObject.h"
#include "PageTurnStyle.h"
#include "ReadingSettingsInteractor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BEStyleManaging;
class BookContentHostEnvironmentProviding;
class BookProviding;
class BookThemeViewModel;
class ContentSizeCategoryManaging;
class LuminanceAnalyzing;
class Paginating;
class ReadingSettingsManaging;
class ReadingSettingsViewModel;
class RepresentativePageTextProviding;
class ThemeOptionsModuleFactory;
class ThemeOptionsViewModel;
class BookLayoutModeManaging;
class LocationProviding;

class ReadingSettingsRouting {
public:
    virtual ~ReadingSettingsRouting() = default;
    virtual std::shared_ptr<ThemeOptionsModuleFactory> makeThemeOptionsModule(std::shared_ptr<ThemeOptionsViewModel> const&) = 0;
};

// Builds the theme editor for a model, from the services it needs.
class ReadingSettingsRouter : public ReadingSettingsRouting {
public:
    ReadingSettingsRouter(std::shared_ptr<BookProviding>, std::shared_ptr<BookThemeDatabaseManaging>, std::shared_ptr<BEStyleManaging>,
        std::shared_ptr<BookContentHostEnvironmentProviding>, std::shared_ptr<LuminanceAnalyzing const>);
    std::shared_ptr<ThemeOptionsModuleFactory> makeThemeOptionsModule(std::shared_ptr<ThemeOptionsViewModel> const&) override;

private:
    std::shared_ptr<BookProviding> m_bookProvider;
    std::shared_ptr<BookThemeDatabaseManaging> m_themeDatabaseManager;
    std::shared_ptr<BEStyleManaging> m_styleManager;
    std::shared_ptr<BookContentHostEnvironmentProviding> m_environmentProvider;
    std::shared_ptr<LuminanceAnalyzing const> m_luminanceAnalyzer;
};

// The events of the reading-settings sheet.
class ReadingSettingsEventHandling {
public:
    virtual ~ReadingSettingsEventHandling() = default;
    virtual void reloadThemes() = 0;
    virtual void themeOptionsDidDismiss(bool refresh) = 0;
    virtual void didSelectLayoutMode(BEBookLayoutMode) = 0;
    virtual void didSelectTheme(std::shared_ptr<BookThemeViewModel> const&) = 0;
    virtual void didSelectPageTurnStyle(PageTurnStyle) = 0;
    virtual void resetTheme(std::shared_ptr<BookThemeViewModel> const&) = 0;
    virtual std::shared_ptr<ThemeOptionsModuleFactory> editTheme(std::shared_ptr<BookThemeViewModel> const&) = 0;
    virtual void increaseContentSize() = 0;
    virtual void decreaseContentSize() = 0;
    virtual void resetContentSize() = 0;
    virtual bool hasUnsavedThemeChanges() const = 0;
    virtual void cancelThemeEditing() = 0;
};

// The middle layer of the reading-settings sheet: turns fetched themes into
// cards, keeps the view model current and opens the theme editor.
class ReadingSettingsPresenter : public OsObject, public ReadingSettingsEventHandling, public ReadingSettingsInteractorDelegate {
public:
    struct Dependencies {
        std::shared_ptr<ReadingSettingsInteracting> interactor;
        std::shared_ptr<ReadingSettingsRouting> router;
        std::shared_ptr<ReadingSettingsManaging> settingsManager;
        std::shared_ptr<ContentSizeCategoryManaging> contentSizeManager;
        std::shared_ptr<BookContentHostEnvironmentProviding> environmentProvider;
        std::shared_ptr<LuminanceAnalyzing const> luminanceAnalyzer;
        std::shared_ptr<BEStyleManaging> styleManager;
        OsDispatchQueueRef queue;
    };
    static std::shared_ptr<ReadingSettingsPresenter> create(Dependencies);
    ~ReadingSettingsPresenter() override;

    std::shared_ptr<ReadingSettingsViewModel> viewModel() const { return m_viewModel.lock(); }
    void setViewModel(std::shared_ptr<ReadingSettingsViewModel> const&);
    void setRepresentativePageTextProvider(std::weak_ptr<RepresentativePageTextProviding> provider) { m_representativePageTextProvider = std::move(provider); }
    std::shared_ptr<ThemeOptionsViewModel> mostRecentThemeOptionsViewModel() const { return m_mostRecentThemeOptionsViewModel.lock(); }

    void reloadThemes() override;
    void themeOptionsDidDismiss(bool refresh) override;
    void didSelectLayoutMode(BEBookLayoutMode) override;
    void didSelectTheme(std::shared_ptr<BookThemeViewModel> const&) override;
    void didSelectPageTurnStyle(PageTurnStyle) override;
    void resetTheme(std::shared_ptr<BookThemeViewModel> const&) override;
    std::shared_ptr<ThemeOptionsModuleFactory> editTheme(std::shared_ptr<BookThemeViewModel> const&) override;
    void increaseContentSize() override;
    void decreaseContentSize() override;
    void resetContentSize() override;
    bool hasUnsavedThemeChanges() const override;
    void cancelThemeEditing() override;

    void layoutModeDidChange(BEBookLayoutMode) override;
    void currentThemeIDDidChange(std::string const&) override;
    void themesDidChange() override;
    void verticalTextDidChange(bool) override;

    // The English passage the theme editor previews when the book gives none.
    static std::string const& builtInPreviewText();

private:
    explicit ReadingSettingsPresenter(Dependencies dependencies) : m(std::move(dependencies)) { }
    void subscribe();
    void fetchAndApplyThemes();
    void applyFetchedThemes(std::vector<std::shared_ptr<BookThemeMutableEntity>> const&);
    std::shared_ptr<BookThemeViewModel> makeCard(std::shared_ptr<BookThemeMutableEntity> const&) const;
    void setCurrentThemeFor(std::string const& identifier);
    void refreshCards();
    void updateContentSizeIndicators(std::string const& category);
    void changeContentSize(bool (ContentSizeCategoryManaging::*can)() const, void (ContentSizeCategoryManaging::*change)());
    void clearMostRecentThemeOptionsViewModel();

    Dependencies m;
    std::weak_ptr<ReadingSettingsViewModel> m_viewModel;
    std::weak_ptr<RepresentativePageTextProviding> m_representativePageTextProvider;
    std::weak_ptr<ThemeOptionsViewModel> m_mostRecentThemeOptionsViewModel;
    OsAnyCancellable m_contentSizeIndicatorTimer;
    std::vector<OsAnyCancellable> m_subscribers;
};

// Wires the reading-settings sheet of one open book; asked for a new screen
// each time the sheet opens, over the same presenter and view model.
class ReadingSettingsModuleFactory : public OsObject {
public:
    struct Dependencies {
        std::shared_ptr<BookProviding> bookProvider;
        std::shared_ptr<Paginating> paginationService;
        std::shared_ptr<LocationProviding> locationProvider;
        std::shared_ptr<ReadingSettingsManaging> settingsManager;
        std::shared_ptr<CurrentThemePersisting> currentThemePersistence;
        std::shared_ptr<BookThemeDatabaseManaging> themeDatabaseManager;
        std::shared_ptr<ContentSizeCategoryManaging> contentSizeCategoryManager;
        std::shared_ptr<BookLayoutModeManaging> layoutModeManager;
        std::shared_ptr<BEStyleManaging> styleManager;
        std::shared_ptr<BookContentHostEnvironmentProviding> environmentProvider;
        std::shared_ptr<LuminanceAnalyzing const> luminanceAnalyzer;
    };
    static std::shared_ptr<ReadingSettingsModuleFactory> create(Dependencies);

    std::shared_ptr<ReadingSettingsPresenter> const& presenter() const { return m_presenter; }
    std::shared_ptr<ReadingSettingsViewModel> const& viewModel() const { return m_viewModel; }
    void updateRepresentativePageTextProvider(std::shared_ptr<RepresentativePageTextProviding> const& provider)
    {
        m_presenter->setRepresentativePageTextProvider(provider);
    }
    // A new screen over the module's presenter and view model.
    template<class View> std::shared_ptr<View> create(std::function<void()> dismiss) const
    {
        return View::create(m_presenter, m_viewModel, std::move(dismiss));
    }

private:
    ReadingSettingsModuleFactory() = default;
    std::shared_ptr<ReadingSettingsPresenter> m_presenter;
    std::shared_ptr<ReadingSettingsViewModel> m_viewModel;
};
