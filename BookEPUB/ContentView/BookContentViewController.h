#pragma once

#include "BEBookLayoutMode.h"
#include "BookContent.h"
#include "ContentInfoBarMessaging.h"
#include "ContentLoading.h"
#include "ContentScrollContainerHosting.h"
#include "Location.h"
#include "OsAnyCancellable.h"
#include "OsGestureRecognizer.h"
#include "OsLog.h"
#include "OsPassthroughSubject.h"
#include "OsResult.h"
#include "OsViewController.h"
#include "PageTurnStyle.h"
#include "UberScrollContainerView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BookContentHostView;
class BookContentLayoutController;
class BookContentLayoutProviderProviding;
class BookContentLayoutProviding;
class BookContentHostEnvironmentProviding;
class BookContentViewEventHandling;
class BookEntityType;
class BookLayoutModeProviding;
class ChromeStateController;
class ContentLoaderView;
class ContentNavigationEventHandler;
class InfoBarFrameProvider;
class OsImageView;
class OsLayer;
class OsLayoutConstraint;
class OsPanGestureRecognizer;
class OsSwipeGestureRecognizer;
class OsTapGestureRecognizer;
class PageNumberProviding;
class Paginating;
class ReadingSettingsProviding;

// A view that carries its own single-tap action (the tap zones of a
// scrolled book); an unhandled tap inside one runs that action instead.
class BETapTargetable {
public:
    virtual ~BETapTargetable() = default;
    virtual void be_singleTapAction() = 0;
};

// The view controller of the content of one open reflowable book: hosts the
// visible loaders' views in its host view (pages and spreads placed by
// constraints, or the continuous-scroll container), dresses the host view
// (page-number labels, theme, corner radius, header frame), covers the
// content while the layout changes, turns gestures into page movements and
// taps, and composes snapshots of the current spread. Main thread only.
class BookContentViewController : public OsViewController,
                                  public OsGestureRecognizerDelegate,
                                  public ContentScrollContainerHosting,
                                  public InfoBarTitlePresenter,
                                  public UberScrollContainerViewDelegate {
public:
    using SnapshotCompletion = std::function<void(OsResult<BookContent::Snapshot>)>;
    static constexpr char const* ConstraintPrefix = "BCVC_Constraint_";

    struct Dependencies {
        std::shared_ptr<BookEntityType const> bookEntity;
        std::weak_ptr<ChromeStateController> chromeStateController;
        std::shared_ptr<BookContentLayoutController> contentLayoutController;
        std::weak_ptr<BookContentLayoutProviderProviding> contentLayoutProviderProviding;
        std::shared_ptr<BookContentViewEventHandling> contentEventHandler;
        std::shared_ptr<ContentNavigationEventHandler> contentNavigationEventHandler;
        std::shared_ptr<BookContentHostEnvironmentProviding> contentHostEnvironmentProvider;
        std::weak_ptr<ContentInfoBarMessaging> infoBarPresenter;
        std::weak_ptr<ReadingSettingsProviding> readingSettingsProvider;
        std::shared_ptr<BookLayoutModeProviding> layoutModeProvider;
        std::shared_ptr<Paginating> paginatingService;
        std::shared_ptr<PageNumberProviding> pageNumberProvider;
        std::shared_ptr<OsPassthroughSubject<SnapshotCompletion>> snapshotRequester;
    };
    static std::shared_ptr<BookContentViewController> create(Dependencies);
    ~BookContentViewController() override;

    // The sixteen state subscriptions; assigning a slot cancels what it held.
    struct Subscriptions {
        std::optional<OsAnyCancellable> chromeState, contentLayout, visibleContent, currentTheme, infoBarFrame, layoutMode,
            fontSizeDebounced, fontSizeImmediate, currentLocation, usePhysicalPages, paginationComplete, pageTurnStyle, hideMenu,
            snapshot, layoutState, movementState;
    };

    // Properties.
    std::shared_ptr<BookEntityType const> const& bookEntity() const { return m_bookEntity; }
    std::shared_ptr<BookContentLayoutController> const& contentLayoutController() const { return m_contentLayoutController; }
    std::shared_ptr<BookContentViewEventHandling> const& contentEventHandler() const { return m_contentEventHandler; }
    std::shared_ptr<ContentNavigationEventHandler> const& contentNavigationEventHandler() const { return m_contentNavigationEventHandler; }
    std::shared_ptr<BookContentHostView> const& hostView() const { return m_hostView; }
    std::shared_ptr<OsView> contentHostView() const;
    std::shared_ptr<OsView> hostedContentView() const;
    void setHostedContentView(std::shared_ptr<OsView> const&);
    std::shared_ptr<OsView> const& pagedModeView();
    std::shared_ptr<OsView> const& scrollContainerView();
    std::shared_ptr<OsView> contentContainerView();
    // The continuous-scroll container; only while a scroll layout is shown.
    std::shared_ptr<UberScrollContainerView> uberScrollContainer() const;
    bool hasUberScrollContainer() const { return m_uberScrollContainer != nullptr; }
    std::shared_ptr<ContentScrollSupport> contentScrollContainer() const override;
    BEBookLayoutMode layout() const { return m_layout; }
    // A different mode clears updateLocationOnScroll and rebuilds the container.
    void setLayout(BEBookLayoutMode);
    bool updateLocationOnScroll() const { return m_updateLocationOnScroll; }
    void setUpdateLocationOnScroll(bool value) { m_updateLocationOnScroll = value; }
    OsPoint uberScrollLastOffset() const { return m_uberScrollLastOffset; }
    std::optional<Location> const& failedLocation() const { return m_failedLocation; }
    void setFailedLocation(std::optional<Location> location) { m_failedLocation = std::move(location); }
    std::optional<Location> const& axCurrentLocation() const { return m_axCurrentLocation; }
    bool isHandlingPageDrag() const { return m_isHandlingPageDrag; }
    bool adjustingForFirstPage() const { return m_adjustingForFirstPage; }
    bool unhandledTapGestureIsPointer() const { return m_unhandledTapGestureIsPointer; }
    std::shared_ptr<OsView> const& contentSnapshotView() const { return m_contentSnapshotView; }
    std::shared_ptr<OsImageView> const& bookmarkView() const { return m_bookmarkView; }
    std::shared_ptr<OsLayoutConstraint> const& bookmarkCenterYConstraint() const { return m_bookmarkCenterYConstraint; }
    std::shared_ptr<OsLayoutConstraint> const& bookmarkWidthConstraint();
    OsRect infoBarFrame() const { return m_infoBarFrame; }
    std::shared_ptr<InfoBarFrameProvider> infoBarFrameProvider() const { return m_infoBarFrameProvider.lock(); }
    void setInfoBarFrameProvider(std::weak_ptr<InfoBarFrameProvider>);
    Subscriptions const& cancellables() const { return m_cancellables; }
    std::vector<std::shared_ptr<OsLayer>> const& debugLayers() const { return m_debugLayers; }
    OsLog const& log() const { return m_log; }

    // View-controller callbacks.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewWillTransitionToSizeWithTransitionCoordinator(OsSize, std::shared_ptr<OsViewControllerTransitionCoordinator> const&) override;
    virtual void viewDidMoveToWindow();
    virtual void traitCollectionDidChange();
    std::shared_ptr<OsResponder> targetForActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) override;

    // Structure.
    void updateContentView(BEBookLayoutMode);
    void installUberScrollContainerIfNeeded();
    ContentScrollSupportScrollOrientation scrollOrientation(BEBookLayoutMode) const;
    void contentLayoutProviderDidChange(std::shared_ptr<BookContentLayoutProviding> const&);
    void installTransitionSnapshotView(bool blank);
    void cleanupSnapshotView();
    bool hasPendingSnapshotCleanup() const { return m_pendingCleanup != nullptr; }

    // Continuous-scroll offsets.
    bool adjustUberScrollOffsets(Location const&);
    void reportUberScrollLocation(bool isLocationFulfillment);
    void trackUberScrollViews(std::vector<std::shared_ptr<ContentLoaderView>> const&, OsView& in);
    void uberScrollContainerWillBeginDragging(UberScrollContainerView&) override;
    void uberScrollContainerDidScroll(UberScrollContainerView&) override;
    void uberScrollContainerDidUpdateOffsetMap(UberScrollContainerView&, std::map<int64_t, OsPoint> const& oldOffsetMap,
        OsPoint oldContentOffset) override;

    // Visible content and placement.
    void updateVisibleContentViews(std::vector<std::shared_ptr<ContentLoading>> const&, bool forceLayout);
    void layoutContentViews(std::vector<std::shared_ptr<ContentLoaderView>> const&, OsView& in, BEBookLayoutMode);
    void currentLocationDidChange(Location const&);
    void updateHostViewInsets(std::shared_ptr<BookContentHostView> hostView = nullptr, std::optional<double> contentTopInset = std::nullopt,
        std::optional<double> contentBottomInset = std::nullopt, std::optional<double> pageLabelHeight = std::nullopt,
        std::optional<double> pageLabelBottomInset = std::nullopt);

    // Host-view dressing.
    void updateHostViewAppearance(std::shared_ptr<BookContentLayoutProviding> layoutProvider = nullptr,
        std::shared_ptr<BookContentHostView> hostView = nullptr, int64_t columnCount = 0, bool useProviderColumnCount = true,
        std::optional<bool> useSeparateLabels = std::nullopt);
    void updateHostViewCornerRadius(BEBookLayoutMode, std::optional<PageTurnStyle>);
    void updatePageNumberLabels(std::shared_ptr<BookContentHostView> hostView, std::optional<PageLocation> pageLocation, bool useCurrentLocation,
        int64_t columnCount, bool useProviderColumnCount, std::optional<bool> useSeparateLabels);
    void refreshPageNumberLabels() { updatePageNumberLabels(nullptr, std::nullopt, true, 0, true, std::nullopt); }
    void observeInfoBarFrameProvider();
    void updateInfoBarFrame();

    // Gestures.
    std::shared_ptr<OsSwipeGestureRecognizer> const& pageSwipeRightRecognizer();
    std::shared_ptr<OsSwipeGestureRecognizer> const& pageSwipeLeftRecognizer();
    std::shared_ptr<OsPanGestureRecognizer> const& pagePanRecognizer();
    std::shared_ptr<OsTapGestureRecognizer> const& unhandledDirectTapGesture();
    std::shared_ptr<OsTapGestureRecognizer> const& unhandledIndirectTapGesture();
    std::shared_ptr<OsTapGestureRecognizer> const& doubleTapGesture();
    std::vector<std::shared_ptr<OsGestureRecognizer>> const& gestureRecognizers();
    void updateGestureAvailability(BEBookLayoutMode, std::optional<PageTurnStyle>);
    void pageSwipeLeft(OsGestureRecognizer&);
    void pageSwipeRight(OsGestureRecognizer&);
    void pageDrag(OsGestureRecognizer&);
    void performPageDrag(OsPoint translation, OsPoint velocity, OsGestureRecognizerState);
    static bool treatVelocityAsDownwardCloseSwipe(OsPoint velocity);
    std::optional<bool> gestureRecognizerShouldBegin(OsGestureRecognizer&) override;
    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(OsGestureRecognizer&, OsGestureRecognizer&) override;
    std::optional<bool> gestureRecognizerShouldRequireFailureOfGestureRecognizer(OsGestureRecognizer&, OsGestureRecognizer&) override;
    std::optional<bool> gestureRecognizerShouldReceiveTouch(OsGestureRecognizer&, OsTouch&) override;

    // Accessibility, taps, responder actions.
    std::shared_ptr<ContentLoading> rdaxLoaderForCurrentLocation();
    bool accessibilityScroll(int64_t direction) { return false; }
    bool pointIsInContent(UIRelativePoint const&) const;
    bool passThroughView(OsView&, OsGestureRecognizer&, OsGestureRecognizer& shouldRecognizeSimultaneouslyWith);
    void unhandledDirectTapGestureAction(OsGestureRecognizer&);
    void unhandledIndirectTapGestureAction(OsGestureRecognizer&);
    void doubleTapGestureAction(OsGestureRecognizer&);
    void setInfoBarTitle(bool visible, bool animated) override;
    void setInfoBarTitleDisabled(bool);
    static bool gestureViewIsWebContentView(OsGestureRecognizer const&);
    void addGestureRecognizers(std::vector<std::shared_ptr<OsGestureRecognizer>> const&);
    // What the screen reader's increment and decrement on a page-number
    // label do; false when the label was not prepared as adjustable.
    static bool accessibilityAdjust(OsView& label, bool increment);

    // Snapshots.
    bool isSnapshotAllowed();
    void requestSnapshot(SnapshotCompletion);
    // Composes the spread's pictures (and labels) into one image.
    void composeSnapshot(BookContent::SpreadSnapshots const&, std::shared_ptr<BookContentLayoutProviding> const&, SnapshotCompletion);
    bool isPortrait2UP() const;
    bool isLandscape1UP() const;

protected:
    explicit BookContentViewController(Dependencies);
    void initialize();

private:
    std::shared_ptr<BookContentLayoutProviding> currentLayoutProvider() const;
    std::optional<PageTurnStyle> currentPageTurnStyle() const;
    void setUpSubscriptions();
    void prepareAdjustablePageLabels();
    void scheduleSnapshotCleanup(double delay);
    void cancelSnapshotCleanup();
    void addDebugLayer(OsView&);
    void applyPageLabelDebugSuffix(BookContentHostView&, bool useSeparateLabels);
    void handleUnhandledTap(OsGestureRecognizer&, OsTouchType);
    void showBookmarkRibbon();
    std::shared_ptr<BookContentViewController> self() { return sharedAs<BookContentViewController>(); }

    std::shared_ptr<BookEntityType const> m_bookEntity;
    std::shared_ptr<BookContentLayoutController> m_contentLayoutController;
    std::weak_ptr<BookContentLayoutProviderProviding> m_contentLayoutProviderProviding;
    std::shared_ptr<BookContentViewEventHandling> m_contentEventHandler;
    std::shared_ptr<ContentNavigationEventHandler> m_contentNavigationEventHandler;
    std::weak_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    std::shared_ptr<BookLayoutModeProviding> m_layoutModeProvider;
    std::shared_ptr<Paginating> m_paginatingService;
    std::weak_ptr<ChromeStateController> m_chromeStateController;
    std::weak_ptr<ContentInfoBarMessaging> m_infoBarPresenter;
    OsRect m_infoBarFrame;
    std::weak_ptr<InfoBarFrameProvider> m_infoBarFrameProvider;
    std::shared_ptr<OsPassthroughSubject<SnapshotCompletion>> m_snapshotRequester;
    bool m_unhandledTapGestureIsPointer { false };
    std::optional<Location> m_axCurrentLocation;
    std::optional<Location> m_failedLocation;
    bool m_isHandlingPageDrag { false };
    std::shared_ptr<BookContentHostEnvironmentProviding> m_contentHostEnvironmentProvider;
    std::shared_ptr<PageNumberProviding> m_pageNumberProvider;
    OsLog m_log { "com.kestrane.Folira.YQT", "BookContentViewController" };
    std::vector<std::shared_ptr<OsLayer>> m_debugLayers;
    std::shared_ptr<BookContentHostView> m_hostView;
    std::shared_ptr<OsView> m_pagedModeView;
    std::shared_ptr<OsView> m_scrollContainerView;
    std::shared_ptr<UberScrollContainerView> m_uberScrollContainer;
    OsPoint m_uberScrollLastOffset;
    std::shared_ptr<OsLayoutConstraint> m_bookmarkCenterYConstraint;
    std::shared_ptr<OsLayoutConstraint> m_bookmarkWidthConstraint;
    std::shared_ptr<OsImageView> m_bookmarkView;
    bool m_adjustingForFirstPage { false };
    BEBookLayoutMode m_layout { BEBookLayoutMode::paged };
    bool m_updateLocationOnScroll { false };
    std::shared_ptr<OsSwipeGestureRecognizer> m_pageSwipeRightRecognizer;
    std::shared_ptr<OsSwipeGestureRecognizer> m_pageSwipeLeftRecognizer;
    std::shared_ptr<OsPanGestureRecognizer> m_pagePanRecognizer;
    std::shared_ptr<OsTapGestureRecognizer> m_unhandledDirectTapGesture;
    std::shared_ptr<OsTapGestureRecognizer> m_unhandledIndirectTapGesture;
    std::shared_ptr<OsTapGestureRecognizer> m_doubleTapGesture;
    std::optional<std::vector<std::shared_ptr<OsGestureRecognizer>>> m_gestureRecognizers;
    std::shared_ptr<OsView> m_contentSnapshotView;
    // The pending delayed cleanup; its flag turns true when cancelled.
    std::shared_ptr<bool> m_pendingCleanup;
    Subscriptions m_cancellables;
};
