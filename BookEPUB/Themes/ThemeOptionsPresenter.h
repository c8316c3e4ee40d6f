#pragma once

#include "BookThemeEntity.h"
#include "OsAnyCancellable.h"
#include "OsDispatch.h"
#include "OsObject.h"
#include "OsResult.h"
#include "OsScopedNotificationObserver.h"
#include "ThemeOptionsInteractor.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BEStyleManaging;
class BookContentHostEnvironmentProviding;
class BookProviding;
class BookThemeDatabaseManaging;
class LuminanceAnalyzing;
class ThemeFontViewModel;
class ThemeOptionsViewModel;
struct OsNotification;

// The theme editor's events.
class ThemeOptionsEventHandling {
public:
    virtual ~ThemeOptionsEventHandling() = default;
    virtual void didTapCancel(std::function<void()> completion) = 0;
    // The completion runs once, on the main queue, with the save's outcome.
    virtual void didTapSave(std::function<void(OsStatus)> completion) = 0;
    virtual void didChangeBold(bool) = 0;
    virtual void didChangeCustomLayout(bool) = 0;
    virtual void didChangeLineHeight(double) = 0;
    virtual void didChangeLetterSpacing(double) = 0;
    virtual void didChangeWordSpacing(double) = 0;
    virtual void didChangeJustify(bool) = 0;
    virtual void didChangeAllowsMultipleColumns(bool) = 0;
    virtual void didSelectFont(std::shared_ptr<ThemeFontViewModel> const&) = 0;
    virtual void didCancelFontDownload(std::shared_ptr<ThemeFontViewModel> const&) = 0;
    virtual void didTapDownloadFont(std::shared_ptr<ThemeFontViewModel> const&) = 0;
    virtual void didTapReset() = 0;
};

class ThemeOptionsRouting {
public:
    virtual ~ThemeOptionsRouting() = default;
};

class ThemeOptionsRouter : public ThemeOptionsRouting {
};

// The limits of the custom layout the editor accepts; a value outside them
// is brought within, and a value that is no number changes nothing.
struct ThemeOptionsSpacingLimits {
    static constexpr double minimumLineHeight = 0.8;
    static constexpr double maximumLineHeight = 3.0;
    static constexpr double minimumLetterSpacing = -0.1;
    static constexpr double maximumLetterSpacing = 0.5;
    static constexpr double minimumWordSpacing = -0.1;
    static constexpr double maximumWordSpacing = 1.0;
};

// The editor of one reading theme: edits go into the theme's record, the
// theme value and the preview page are rebuilt, and saving stores the record
// as the user's override.
class ThemeOptionsPresenter : public OsObject, public ThemeOptionsEventHandling, public ThemeOptionsInteractorDelegate {
public:
    static std::shared_ptr<ThemeOptionsPresenter> create(std::shared_ptr<ThemeOptionsInteracting> interactor,
        std::shared_ptr<ThemeOptionsRouting> router, std::shared_ptr<BookContentHostEnvironmentProviding> environmentProvider,
        std::shared_ptr<LuminanceAnalyzing const> luminanceAnalyzer, std::shared_ptr<BEStyleManaging> styleManager, OsDispatchQueueRef queue);

    std::shared_ptr<ThemeOptionsViewModel> viewModel() const { return m_viewModel.lock(); }
    void setViewModel(std::shared_ptr<ThemeOptionsViewModel> const&);

    void didTapCancel(std::function<void()> completion) override;
    void didTapSave(std::function<void(OsStatus)> completion) override;
    void didChangeBold(bool) override;
    void didChangeCustomLayout(bool) override;
    void didChangeLineHeight(double) override;
    void didChangeLetterSpacing(double) override;
    void didChangeWordSpacing(double) override;
    void didChangeJustify(bool) override;
    void didChangeAllowsMultipleColumns(bool) override;
    void didSelectFont(std::shared_ptr<ThemeFontViewModel> const&) override;
    void didCancelFontDownload(std::shared_ptr<ThemeFontViewModel> const&) override;
    void didTapDownloadFont(std::shared_ptr<ThemeFontViewModel> const&) override;
    void didTapReset() override;

    void themesDidChange(std::set<std::string> const&) override;
    void themesWereDeleted(std::set<std::string> const&) override;
    void automaticOptionsGlobalDidChange(bool) override;

    void updatePreviewHtml();

private:
    ThemeOptionsPresenter() = default;
    void subscribe();
    void editRecord(std::function<void(BookThemeMutableEntity&)> const& change);
    void refresh();
    void apply(BookThemeEntity const& theme, bool adoptAsReference);
    void reloadTheme(bool adoptAsReference);
    void appearanceCheck(ThemeAppearance);
    void updateFontsList();
    void fontStateChanged(OsNotification const&, bool downloadFailed);

    std::weak_ptr<ThemeOptionsViewModel> m_viewModel;
    std::shared_ptr<ThemeOptionsInteracting> m_interactor;
    std::shared_ptr<ThemeOptionsRouting> m_router;
    std::shared_ptr<BookContentHostEnvironmentProviding> m_environmentProvider;
    std::shared_ptr<LuminanceAnalyzing const> m_luminanceAnalyzer;
    std::shared_ptr<BEStyleManaging> m_styleManager;
    OsDispatchQueueRef m_queue;
    std::vector<OsAnyCancellable> m_subscribers;
    std::vector<OsScopedNotificationObserver> m_fontObservers;
};

// Wires the theme editor around a view model; keep it while the editor shows.
class ThemeOptionsModuleFactory : public OsObject {
public:
    static std::shared_ptr<ThemeOptionsModuleFactory> create(std::shared_ptr<BookProviding> bookProvider,
        std::shared_ptr<BookThemeDatabaseManaging> themeDatabaseManager, std::shared_ptr<BEStyleManaging> styleManager,
        std::shared_ptr<BookContentHostEnvironmentProviding> environmentProvider, std::shared_ptr<LuminanceAnalyzing const> luminanceAnalyzer,
        std::shared_ptr<ThemeOptionsViewModel> viewModel);

    std::shared_ptr<ThemeOptionsPresenter> const& presenter() const { return m_presenter; }
    std::shared_ptr<ThemeOptionsViewModel> const& viewModel() const { return m_viewModel; }
    // The screen, made with the presenter as its event handler.
    template<class View> std::shared_ptr<View> create() const { return View::create(m_presenter, m_viewModel); }

private:
    ThemeOptionsModuleFactory() = default;
    std::shared_ptr<ThemeOptionsPresenter> m_presenter;
    std::shared_ptr<ThemeOptionsViewModel> m_viewModel;
};

// The preview page of a theme. The page's text is escaped and the font
// family quoted, so a book's text can neither add markup nor break out of
// the style sheet.
struct ThemeOptionsPreviewInput {
    BookThemeEntity theme;
    std::optional<std::string> selectedFontFamily;
    bool isVerticalText { false };
    bool isRTL { false };
    std::string previewText;
};
std::string ThemeOptionsPreviewHTML(ThemeOptionsPreviewInput const&);
// The shortest decimal that reads back as the value, with a fractional
// digit, in exponent form below 0.0001 ("0.1", "0.0", "1e-05").
std::string ThemeOptionsDecimalText(double);
// "rgba(r, g, b, a)".
std::string ThemeOptionsCSSColor(OsColor const&);
// The display texts of the spacing values ("1.50", "5%").
std::optional<std::string> ThemeOptionsLineHeightText(std::optional<double>);
std::optional<std::string> ThemeOptionsSpacingText(std::optional<double>);
