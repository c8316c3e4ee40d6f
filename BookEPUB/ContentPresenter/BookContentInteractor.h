#pragma once

#include "AnnotationStyle.h"
#include "BEBookLayoutMode.h"
#include "ContentLoading.h"
#include "ContentMessageHandlers.h"
#include "ContentMessage.h"
#include "Location.h"
#include "LocationControlling.h"
#include "OsAnyCancellable.h"
#include "OsLog.h"
#include "OsPassthroughSubject.h"
#include "OsPublisher.h"
#include "OsURL.h"
#include "OsValue.h"
#include "ReaderEngineSmallPieces.h"
#include "RelativeValue.h"
#include "SearchResultType.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AnnotationProviding;
class AssetActivityItemProviding;
class BookContentHostEnvironmentProviding;
class BookContentLayoutController;
class BookContentLayoutProviding;
class BookLayoutModeProviding;
class BookProviding;
class ChromeStateController;
class ContentInfoBarMessaging;
class ContentScrollContainerHosting;
class ContentSizeCategoryProviding;
class ExternalContentLoadEventHandler;
class LocationProviding;
class OsItemProvider;
class OsUserDefaultsObservation;
class OsViewController;
class Paginating;
class ReadingSettingsProviding;
class SelectionHighlighting;

// What the content module's services come from.
class BookContentDataManagerType {
public:
    virtual ~BookContentDataManagerType() = default;
    virtual std::shared_ptr<BookProviding> bookProviderService() const = 0;
    virtual std::shared_ptr<Paginating> paginationService() const = 0;
    virtual std::shared_ptr<BookContentLayoutController> layoutController() const = 0;
    virtual void setLayoutController(std::weak_ptr<BookContentLayoutController>) = 0;
};

class BookContentDataManager : public BookContentDataManagerType {
public:
    BookContentDataManager(std::shared_ptr<BookProviding> bookProviderService, std::shared_ptr<Paginating> paginationService)
        : m_bookProviderService(std::move(bookProviderService))
        , m_paginationService(std::move(paginationService))
    {
    }
    std::shared_ptr<BookProviding> bookProviderService() const override { return m_bookProviderService; }
    std::shared_ptr<Paginating> paginationService() const override { return m_paginationService; }
    std::shared_ptr<BookContentLayoutController> layoutController() const override { return m_layoutController.lock(); }
    void setLayoutController(std::weak_ptr<BookContentLayoutController> controller) override { m_layoutController = std::move(controller); }

private:
    std::shared_ptr<BookProviding> m_bookProviderService;
    std::shared_ptr<Paginating> m_paginationService;
    std::weak_ptr<BookContentLayoutController> m_layoutController;
};

// The current content configuration and its changes.
class BookContentLayoutProviderProviding {
public:
    virtual ~BookContentLayoutProviderProviding() = default;
    virtual std::shared_ptr<BookContentLayoutProviding> contentLayoutProvider() const = 0;
    // Only configurations assigned after subscribing.
    virtual OsPublisher<std::shared_ptr<BookContentLayoutProviding>> contentLayoutProviderPublisher() const = 0;
};

// The content interactor as the content presenter calls it.
class BookContentInteracting : public BookContentLayoutProviderProviding {
public:
    virtual std::shared_ptr<BookContentHostEnvironmentProviding> contentHostEnvironmentProvider() const = 0;
    virtual std::shared_ptr<LocationControlling> currentLocationController() const = 0;
    virtual std::optional<ContentMessage::Selection> const& currentSelection() const = 0;
    virtual bool hasSelection() const = 0;
    virtual std::optional<std::string> currentSelectionPasteboardText() = 0;
    virtual std::shared_ptr<OsViewController> currentSelectionActivityViewController() = 0;
    virtual std::optional<OsRect> currentSelectionRect() const = 0;
    virtual std::optional<std::vector<OsRect>> currentSelectionRects() const = 0;
    virtual std::optional<std::vector<int64_t>> currentSelectionPageOffsets() const = 0;
    virtual bool canLookUpCurrentSelection() const = 0;
    virtual bool areCitationsAllowed() const = 0;
    virtual void forceRepaginate() = 0;
    virtual void handleTapIfNeeded(bool fromContent, OsPoint point) = 0;
    virtual void handleScroll(Location const& toLocation, bool isLocationFulfillment) = 0;
    virtual void handleSwipeLeft() = 0;
    virtual void rdaxHandleSwipeLeft() = 0;
    virtual void handleSwipeRight() = 0;
    virtual void rdaxHandleSwipeRight() = 0;
    virtual void handleDragStart(OsPoint translation, OsPoint velocity) = 0;
    virtual void handleDragUpdate(OsPoint translation, OsPoint velocity) = 0;
    virtual void handleDragEnd(OsPoint translation, OsPoint velocity, bool success) = 0;
    virtual OsPublisher<PageMovementState> movementStatePublisher() const = 0;
    virtual void handleIgnorePageTurn(bool) = 0;
    virtual void addBookmark(Location const&, std::string const& cfi) = 0;
    virtual void removeBookmark(Location const&) = 0;
    virtual bool isBookmarked(Location const&) const = 0;
    virtual bool isEdgeTouch(OsPoint) const = 0;
    virtual bool hasInteractiveContent(UIRelativePoint const&, bool mediaOnly) const = 0;
    virtual void move(SearchResultType const&) = 0;
    virtual std::string selectedText(std::string const& annotationUUID) const = 0;
    virtual bool canLookupAnnotation(std::string const& annotationUUID) const = 0;
    virtual void highlightCurrentSelection(std::optional<AnnotationStyle>, std::function<void(std::optional<std::string>)> completion) = 0;
    virtual void combineHighlights(std::vector<std::string> const& annotationUUIDs, std::string const& cfiLocation,
        std::function<void(std::optional<std::string>)> completion) = 0;
    virtual void removeAnnotation(std::string const& annotationUUID) = 0;
    virtual void changeAnnotationStyle(std::string const& annotationUUID, AnnotationStyle) = 0;
    virtual bool handleInternalLoadRequest(OsURL const&) = 0;
    virtual void handleSelectionChange(std::optional<ContentMessage::Selection>) = 0;
    virtual void handleVisibleCFIUpdate(ContentMessage::CFIUpdate const&, std::optional<DocumentRelativeRect> const&) = 0;
    virtual std::shared_ptr<OsViewController> activityViewController(std::string const& annotationUUID) = 0;
    virtual void setScrollContainerHost(std::weak_ptr<ContentScrollContainerHosting>) = 0;
    virtual void contentDidEnterFullscreen() = 0;
    virtual void contentWillExitFullscreen() = 0;
    virtual void contentDidExitFullscreen() = 0;
};

// The logic of the content module: keeps the content configuration that
// pagination works for, the selection, bookmarks and highlights, and turns
// gestures and navigation requests into page turns, chrome toggles and
// moves. Main thread only.
class BookContentInteractor : public BookContentInteracting, public ContentCitationHandler, public std::enable_shared_from_this<BookContentInteractor> {
public:
    using EdgeTapLocation = ::EdgeTapLocation;
    struct Constants {
        static constexpr double edgeMargin = 10.0;
    };
    // "RDUserDidFirstSwipeToClose"
    static char const* const userDidFirstSwipeToClose;
    // "_HXWWebRepExternalLoadApprovalCacheClear"
    static char const* externalLoadApprovalCacheDidReset();
    static constexpr char const* leftTapTurnToNextKey = "RDLeftTapTurnToNext";
    static constexpr char const* onlyPaginateLiveContentKey = "YQT.OnlyPaginateLiveContent";

    // Held back while media plays fullscreen.
    struct ConfigurationStorage {
        bool contentIsFullScreen { false };
        std::shared_ptr<BookContentLayoutProviding> initialConfiguration;
        std::shared_ptr<BookContentLayoutProviding> finalConfiguration;
        std::string description() const;
    };

    struct Dependencies {
        std::weak_ptr<BookContentHostEnvironmentProviding> contentHostEnvironmentProvider;
        std::shared_ptr<BookContentDataManagerType> dataManager;
        std::shared_ptr<AssetActivityItemProviding> assetActivityItemProvider;
        std::shared_ptr<LocationProviding> currentLocationProvider;
        std::weak_ptr<LocationControlling> currentLocationController;
        std::shared_ptr<ChromeStateController> chromeStateController;
        std::shared_ptr<PageTurnControlling> pageTurnController;
        std::shared_ptr<BookContentLayoutProviding> initialContentLayoutProvider;
        std::weak_ptr<ReadingSettingsProviding> readingSettingsProvider;
        std::shared_ptr<BookLayoutModeProviding> layoutModeProvider;
        std::shared_ptr<ContentSizeCategoryProviding> contentSizeCategoryProvider;
        std::weak_ptr<AnnotationProviding> annotationProviderService;
        std::weak_ptr<SelectionHighlighting> selectionHighlightController;
        std::weak_ptr<ContentInfoBarMessaging> infoBarMessenger;
    };
    static std::shared_ptr<BookContentInteractor> create(Dependencies);
    ~BookContentInteractor() override;

    // Content configuration.
    std::shared_ptr<BookContentLayoutProviding> contentLayoutProvider() const override { return m_contentLayoutProvider; }
    // Publishes the new configuration.
    void setContentLayoutProvider(std::shared_ptr<BookContentLayoutProviding>);
    OsPublisher<std::shared_ptr<BookContentLayoutProviding>> contentLayoutProviderPublisher() const override;
    BEBookLayoutMode layout() const;
    ConfigurationStorage const& configurationStorage() const { return m_configurationStorage; }
    void handleConfigurationUpdate(std::shared_ptr<BookContentLayoutProviding>);
    void forceRepaginate() override;
    void contentDidEnterFullscreen() override;
    void contentWillExitFullscreen() override;
    void contentDidExitFullscreen() override { }

    std::shared_ptr<BookContentHostEnvironmentProviding> contentHostEnvironmentProvider() const override;
    std::shared_ptr<LocationControlling> currentLocationController() const override { return m_currentLocationController.lock(); }
    std::shared_ptr<SelectionHighlighting> selectionHighlightController() const { return m_selectionHighlightController.lock(); }
    void setSelectionHighlightController(std::weak_ptr<SelectionHighlighting> controller) { m_selectionHighlightController = std::move(controller); }
    std::shared_ptr<ExternalContentLoadEventHandler> externalLoadEventHandler() const { return m_externalLoadEventHandler.lock(); }
    void setExternalLoadEventHandler(std::weak_ptr<ExternalContentLoadEventHandler> handler) { m_externalLoadEventHandler = std::move(handler); }
    std::shared_ptr<BookContentDataManagerType> const& dataManager() const { return m_dataManager; }
    bool userDidFirstSwipeToCloseValue() const { return m_userDidFirstSwipeToClose; }
    bool isBothMarginsAdvancePage() const { return m_isBothMarginsAdvancePage; }
    double centerTapAreaLength() const { return m_centerTapAreaLength; }

    // Selection, bookmarks, highlights.
    std::optional<ContentMessage::Selection> const& currentSelection() const override { return m_currentSelection; }
    void setCurrentSelection(std::optional<ContentMessage::Selection>);
    void handleSelectionChange(std::optional<ContentMessage::Selection> selection) override { setCurrentSelection(std::move(selection)); }
    bool hasSelection() const override { return m_currentSelection.has_value(); }
    std::optional<std::vector<OsRect>> currentSelectionRects() const override;
    std::optional<OsRect> currentSelectionRect() const override;
    std::optional<std::vector<int64_t>> currentSelectionPageOffsets() const override;
    bool canLookUpCurrentSelection() const override;
    bool areCitationsAllowed() const override;
    std::optional<std::string> currentSelectionPasteboardText() override;
    std::shared_ptr<OsViewController> currentSelectionActivityViewController() override;
    void addBookmark(Location const&, std::string const& cfi) override;
    void removeBookmark(Location const&) override;
    bool isBookmarked(Location const&) const override;
    void highlightCurrentSelection(std::optional<AnnotationStyle>, std::function<void(std::optional<std::string>)> completion) override;
    void combineHighlights(std::vector<std::string> const& annotationUUIDs, std::string const& cfiLocation,
        std::function<void(std::optional<std::string>)> completion) override;
    void removeAnnotation(std::string const& annotationUUID) override;
    void changeAnnotationStyle(std::string const& annotationUUID, AnnotationStyle) override;
    std::string selectedText(std::string const& annotationUUID) const override;
    bool canLookupAnnotation(std::string const& annotationUUID) const override;
    std::shared_ptr<OsViewController> activityViewController(std::string const& annotationUUID) override;
    std::string content(ContentMessageMediator&, std::string const& citationForText) override;
    std::vector<BEDragItem> adjustedItemProviders(std::vector<BEDragItem> const& withCitation, std::string const& excerpt) override;
    // The item providers of a drag: the excerpt as plain text, and the links
    // of the given providers that carry no image.
    std::vector<std::shared_ptr<OsItemProvider>> adjustedItemProviders(std::vector<std::shared_ptr<OsItemProvider>> const& withCitation,
        std::string const& withExcerptString);
    // One, two or three words.
    static bool canLookUpText(std::string const&);

    // Page turns, taps, navigation.
    bool swipePageTurnsEnabled() const;
    void handleSwipeLeft() override;
    void handleSwipeRight() override;
    void rdaxHandleSwipeLeft() override;
    void rdaxHandleSwipeRight() override;
    void handleDragStart(OsPoint translation, OsPoint velocity) override;
    void handleDragUpdate(OsPoint translation, OsPoint velocity) override;
    void handleDragEnd(OsPoint translation, OsPoint velocity, bool success) override;
    OsPublisher<PageMovementState> movementStatePublisher() const override;
    void handleIgnorePageTurn(bool ignore) override { m_ignoreAllPageTurns = ignore; }
    void setScrollContainerHost(std::weak_ptr<ContentScrollContainerHosting>) override;
    bool isEdgeTouch(OsPoint) const override;
    EdgeTapLocation edgeTapLocation(bool isRightToLeft, double x, double width, double gutterWidth, double margin) const;
    std::optional<LocationMovement> pageTurnMovement(double forTapAtX) const;
    void handleTapIfNeeded(bool fromContent, OsPoint point) override;
    bool hasInteractiveContent(UIRelativePoint const&, bool mediaOnly) const override;
    void handleScroll(Location const& toLocation, bool isLocationFulfillment) override;
    void handleVisibleCFIUpdate(ContentMessage::CFIUpdate const&, std::optional<DocumentRelativeRect> const&) override;
    void move(SearchResultType const&) override;
    bool handleInternalLoadRequest(OsURL const&) override;

private:
    explicit BookContentInteractor(Dependencies);
    void initialize();
    void subscribeToConfigurationChanges();
    void observeDefaults();
    void applyConfiguration(std::shared_ptr<BookContentLayoutProviding> const&, bool forced);
    bool isRightToLeft() const;
    bool isScrollLayout() const;
    bool isCloseBookInteracting() const;

    std::shared_ptr<PageTurnControlling> m_pageTurnController;
    std::shared_ptr<BookContentDataManagerType> m_dataManager;
    std::shared_ptr<ChromeStateController> m_chromeStateController;
    std::shared_ptr<LocationProviding> m_currentLocationProvider;
    std::shared_ptr<AssetActivityItemProviding> m_assetActivityItemProvider;
    std::shared_ptr<BookLayoutModeProviding> m_layoutModeProvider;
    std::shared_ptr<ContentSizeCategoryProviding> m_contentSizeCategoryProvider;
    std::weak_ptr<SelectionHighlighting> m_selectionHighlightController;
    std::weak_ptr<AnnotationProviding> m_annotationProviderService;
    std::weak_ptr<ExternalContentLoadEventHandler> m_externalLoadEventHandler;
    std::weak_ptr<ContentInfoBarMessaging> m_infoBarMessenger;
    std::shared_ptr<OsUserDefaultsObservation> m_approvalCacheDidChangeObservation;
    std::shared_ptr<OsUserDefaultsObservation> m_userDidFirstSwipeToCloseObservation;
    std::shared_ptr<OsUserDefaultsObservation> m_isBothMarginsAdvancePageObservation;
    std::weak_ptr<BookContentHostEnvironmentProviding> m_contentHostEnvironmentProvider;
    std::weak_ptr<LocationControlling> m_currentLocationController;
    bool m_onlyPaginateLiveContent { false };
    ConfigurationStorage m_configurationStorage;
    std::optional<ContentMessage::Selection> m_currentSelection;
    std::shared_ptr<BookContentLayoutProviding> m_contentLayoutProvider;
    std::shared_ptr<OsPassthroughSubject<std::shared_ptr<BookContentLayoutProviding>>> m_contentLayoutProviderSubject;
    bool m_ignoreAllPageTurns { false };
    bool m_ignoreNextPageTurn { false };
    bool m_userDidFirstSwipeToClose { false };
    bool m_isBothMarginsAdvancePage { false };
    OsDate m_centerTapTimestamp;
    double m_centerTapAreaLength { 200 };
    std::weak_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    OsLog m_log { "com.kestrane.Folira", "BookEPUB/BookContentInteractor" };
    std::vector<OsAnyCancellable> m_cancellables;
};
