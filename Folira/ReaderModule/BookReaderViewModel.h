#pragma once

#include "BookReaderOverlay.h"
#include "HistoryViewModel.h"
#include "InfoBarFrameProvider.h"
#include "OsAnyCancellable.h"
#include "OsColor.h"
#include "OsDeclCore.h"
#include "OsGraphicsContext.h"
#include "OsImage.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"
#include "OsUUID.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class AssetActivityItemProviding;
class BookActionMediator;
class BookContentLayoutProviderProviding;
class BookContentPresenter;
class BookContentViewController;
class BookLayoutModeProviding;
class BookProviding;
class BookReaderLayoutController;
class ChromeStateController;
class ChromeStyle;
class OsUserDefaults;
class OsView;
class PageNumberProviding;
class PageTurnViewModel;
class Paginating;
class REActionMenuState;
class ReadingSettingsProviding;
class TapActionViewListener;

// The object whose view converts the info bar's frame (the container).
class InfoBarFrameConverting {
public:
    virtual ~InfoBarFrameConverting() = default;
    // None until its view is loaded.
    virtual std::shared_ptr<OsView> infoBarConverterView() const = 0;
};

// The observable model of one open reader: the collaborators the reader's
// views reach, the display state they show (overlay sheet, cover, theme
// colours, chrome visibility, history buttons, info-bar frame and margins),
// and three values it derives itself (whether the chrome and the header are
// hidden, and the colour of the horizontal edge fade). Main thread only.
class BookReaderViewModel : public OsObject, public OsObservableObject, public InfoBarFrameProvider {
public:
    using Overlay = BookReaderOverlay;

    static constexpr char const* themeCustomizationTipDismissedKey = "themeCustomizationTipDismissed";

    struct Dependencies {
        std::weak_ptr<BookContentLayoutProviderProviding> contentLayoutProviderProviding;
        std::shared_ptr<BookReaderLayoutController> bookLayoutController;
        std::shared_ptr<BookContentViewController> contentViewController;
        std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider;
        std::shared_ptr<BookLayoutModeProviding> layoutModeProvider;
        std::shared_ptr<BookContentPresenter> contentPresenter;
        std::shared_ptr<BookActionMediator> actionMediator;
        std::shared_ptr<REActionMenuState> actionMenuState;
        std::shared_ptr<OsObject> orientationLockHintController;
        std::weak_ptr<TapActionViewListener> tapActionViewListener;
        std::shared_ptr<PageTurnViewModel> pageTurnViewModel;
        std::shared_ptr<ChromeStyle> chromeStyle;
        std::shared_ptr<ChromeStateController> chromeStateController;
        std::shared_ptr<Paginating> paginatingService;
        std::shared_ptr<PageNumberProviding> pageNumberProvider;
        OsPublisher<bool> isCurlActivePublisher;
        std::shared_ptr<AssetActivityItemProviding> assetActivityItemProvider;
        // The synchronised store of the user's devices; the platform's when absent.
        std::shared_ptr<OsUserDefaults> tipStore;
    };
    static std::shared_ptr<BookReaderViewModel> create(Dependencies);
    ~BookReaderViewModel() override;

    // The synchronised key-value store the tip's dismissal is kept in.
    static std::shared_ptr<OsUserDefaults> defaultTipStore();

    // Collaborators.
    std::shared_ptr<BookContentLayoutProviderProviding> contentLayoutProviderProviding() const { return m_contentLayoutProviderProviding.lock(); }
    std::shared_ptr<BookReaderLayoutController> const& bookLayoutController() const { return m_bookLayoutController; }
    std::shared_ptr<BookContentViewController> const& contentViewController() const { return m_contentViewController; }
    std::shared_ptr<ReadingSettingsProviding> const& readingSettingsProvider() const { return m_readingSettingsProvider; }
    std::shared_ptr<BookLayoutModeProviding> const& layoutModeProvider() const { return m_layoutModeProvider; }
    std::shared_ptr<BookContentPresenter> const& contentPresenter() const { return m_contentPresenter; }
    std::shared_ptr<BookActionMediator> const& actionMediator() const { return m_actionMediator; }
    std::shared_ptr<REActionMenuState> const& actionMenuState() const { return m_actionMenuState; }
    std::shared_ptr<OsObject> const& orientationLockHintController() const { return m_orientationLockHintController; }
    std::shared_ptr<ChromeStyle> const& chromeStyle() const { return m_chromeStyle; }
    std::shared_ptr<PageTurnViewModel> const& pageTurnViewModel() const { return m_pageTurnViewModel; }
    std::shared_ptr<AssetActivityItemProviding> const& assetActivityItemProvider() const { return m_assetActivityItemProvider; }
    std::shared_ptr<TapActionViewListener> tapActionViewListener() const { return m_tapActionViewListener.lock(); }
    std::shared_ptr<Paginating> paginatingService() const { return m_paginatingService.lock(); }
    std::shared_ptr<PageNumberProviding> pageNumberProvider() const { return m_pageNumberProvider.lock(); }
    std::shared_ptr<InfoBarFrameConverting> infoBarFrameConverter() const { return m_infoBarFrameConverter.lock(); }
    void setInfoBarFrameConverter(std::weak_ptr<InfoBarFrameConverting> converter) { m_infoBarFrameConverter = std::move(converter); }
    std::shared_ptr<BookProviding> const& bookProviderService() const { return m_bookProviderService; }
    // Setting a service fetches its cover.
    void setBookProviderService(std::shared_ptr<BookProviding>);
    std::shared_ptr<OsUserDefaults> const& tipStore() const { return m_tipStore; }

    // Published display state.
    OsPublished<std::optional<Overlay>> overlay { this, std::nullopt };
    OsPublished<std::optional<OsImage>> coverImage { this, std::nullopt };
    OsPublished<OsColor> backgroundColor { this, OsColor::whiteColor() };
    OsPublished<OsColor> horizontalFadeColor { this, OsColor::clearColor() };
    OsPublished<OsColor> textColor { this, OsColor::blackColor() };
    OsPublished<OsDeclColorScheme> themeColorScheme { this, OsDeclColorScheme::Light };
    OsPublished<bool> usePhysicalPages { this, false };
    OsPublished<bool> hasPhysicalPages { this, false };
    OsPublished<std::optional<HistoryViewModel>> nextHistory { this, std::nullopt };
    OsPublished<std::optional<HistoryViewModel>> previousHistory { this, std::nullopt };
    OsPublished<bool> statusBarHidden { this, false };
    OsPublished<double> infoBarTopMargin { this, 0 };
    OsPublished<double> infoBarBottomMargin { this, 0 };
    OsPublished<bool> isBookOpen { this, false };
    OsPublished<bool> hideChrome { this, false };
    OsPublished<bool> chromeShouldHide { this, false };
    OsPublished<bool> historyMustShow { this, false };
    OsPublished<bool> shouldHideHeader { this, false };
    OsPublished<OsRect> infoBarFrame { this, OsRect {} };

    bool showThemeCustomizationTip() const { return m_showThemeCustomizationTip.value(); }
    OsPublisher<bool> showThemeCustomizationTipPublisher() const { return m_showThemeCustomizationTip.publisher(); }
    void setShowThemeCustomizationTip(bool);
    bool userDismissedThemeCustomizationTip() const { return m_userDismissedThemeCustomizationTip.value(); }
    // Any value dismisses the tip for good.
    void setUserDismissedThemeCustomizationTip(bool);
    // True while the reading-settings half sheet is up.
    bool isReadingSettingsPresented() const;

    void updateHideChrome();
    void updateInfoBarMargins();

    // InfoBarFrameProvider
    OsPublisher<OsRect> infoBarFramePublisher() const override { return infoBarFrame.publisher(); }
    OsRect convertInfoBarFrame(OsRect, OsView const& to) const override;

    std::string description() const;
    std::string className() const override { return "BookReaderViewModel"; }

private:
    explicit BookReaderViewModel(Dependencies&);
    void subscribe(OsPublisher<bool> isCurlActive);
    void fetchCover();

    std::weak_ptr<BookContentLayoutProviderProviding> m_contentLayoutProviderProviding;
    std::shared_ptr<BookReaderLayoutController> m_bookLayoutController;
    std::shared_ptr<BookContentViewController> m_contentViewController;
    std::shared_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    std::shared_ptr<BookLayoutModeProviding> m_layoutModeProvider;
    std::shared_ptr<BookContentPresenter> m_contentPresenter;
    std::weak_ptr<InfoBarFrameConverting> m_infoBarFrameConverter;
    std::shared_ptr<BookActionMediator> m_actionMediator;
    std::shared_ptr<ChromeStyle> m_chromeStyle;
    std::shared_ptr<REActionMenuState> m_actionMenuState;
    std::shared_ptr<OsObject> m_orientationLockHintController;
    std::shared_ptr<PageTurnViewModel> m_pageTurnViewModel;
    std::shared_ptr<AssetActivityItemProviding> m_assetActivityItemProvider;
    std::weak_ptr<TapActionViewListener> m_tapActionViewListener;
    std::shared_ptr<BookProviding> m_bookProviderService;
    OsPublished<bool> m_showThemeCustomizationTip { this, true };
    OsPublished<bool> m_userDismissedThemeCustomizationTip { this, false };
    std::shared_ptr<OsUserDefaults> m_tipStore;
    std::weak_ptr<Paginating> m_paginatingService;
    std::weak_ptr<PageNumberProviding> m_pageNumberProvider;
    std::vector<OsAnyCancellable> m_cancellables;
    OsLog m_log { "com.kestrane.Folira.BookEPUB", "Folira/BookReaderViewModel" };
};
