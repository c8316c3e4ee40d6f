#include "BookContentViewController.h"

#include "BEPageCurl.h"
#include "BETestDriver.h"
#include "BookContentHostEnvironmentProviding.h"
#include "BookContentHostView.h"
#include "BookContentInteractor.h"
#include "BookContentLayoutController.h"
#include "BookContentLayoutProviding.h"
#include "BookContentViewEventHandling.h"
#include "BookEntityType.h"
#include "BookLayoutModeManaging.h"
#include "ChromeStateController.h"
#include "ContentLoaderView.h"
#include "InfoBarFrameProvider.h"
#include "LocationProviding.h"
#include "OsDispatch.h"
#include "OsEditMenuInteraction.h"
#include "OsImageView.h"
#include "OsLayer.h"
#include "OsLayoutConstraint.h"
#include "OsNotificationCenter.h"
#include "OsPanGestureRecognizer.h"
#include "OsPopoverPresentationController.h"
#include "OsRunLoop.h"
#include "OsScreen.h"
#include "OsViewControllerTransitionCoordinator.h"
#include "PageNumberProviding.h"
#include "Paginating.h"
#include "ReadingSettingsProviding.h"

namespace {

// The root view tells its controller when it enters a window and when its
// traits change; the platform's view controller has no such callbacks.
class BookContentViewControllerRootView : public OsView {
public:
    static std::shared_ptr<BookContentViewControllerRootView> create(OsRect frame, std::weak_ptr<BookContentViewController> owner)
    {
        auto view = std::shared_ptr<BookContentViewControllerRootView>(new BookContentViewControllerRootView(frame));
        view->m_owner = std::move(owner);
        return view;
    }
    void didMoveToWindow() override
    {
        if (auto owner = m_owner.lock())
            owner->viewDidMoveToWindow();
    }
    void traitCollectionDidChange(OsTraitCollection const&) override
    {
        if (auto owner = m_owner.lock())
            owner->traitCollectionDidChange();
    }

private:
    explicit BookContentViewControllerRootView(OsRect frame) : OsView(frame) { }
    std::weak_ptr<BookContentViewController> m_owner;
};

constexpr char const* bcvcGoneName = "Optional<BookContentViewController>";

OsLog const& bookContentViewControllerClassLog()
{
    static OsLog const log("com.kestrane.Folira.YQT", "BookContentViewController");
    return log;
}

} // namespace

std::shared_ptr<BookContentViewController> BookContentViewController::create(Dependencies dependencies)
{
    auto controller = std::shared_ptr<BookContentViewController>(new BookContentViewController(std::move(dependencies)));
    controller->initialize();
    return controller;
}

BookContentViewController::BookContentViewController(Dependencies d)
    : m_bookEntity(std::move(d.bookEntity))
    , m_contentLayoutController(std::move(d.contentLayoutController))
    , m_contentLayoutProviderProviding(std::move(d.contentLayoutProviderProviding))
    , m_contentEventHandler(std::move(d.contentEventHandler))
    , m_contentNavigationEventHandler(std::move(d.contentNavigationEventHandler))
    , m_readingSettingsProvider(std::move(d.readingSettingsProvider))
    , m_layoutModeProvider(std::move(d.layoutModeProvider))
    , m_paginatingService(std::move(d.paginatingService))
    , m_chromeStateController(std::move(d.chromeStateController))
    , m_infoBarPresenter(std::move(d.infoBarPresenter))
    , m_snapshotRequester(d.snapshotRequester ? std::move(d.snapshotRequester) : OsPassthroughSubject<SnapshotCompletion>::create())
    , m_contentHostEnvironmentProvider(std::move(d.contentHostEnvironmentProvider))
    , m_pageNumberProvider(std::move(d.pageNumberProvider))
{
    // The large bookmark the double tap shows.
    m_bookmarkView = OsImageView::create(OsImage::systemImageNamed("bookmark.fill", 80));
    m_bookmarkView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_bookmarkView->setTintColor(OsColor::redColor());
    m_bookmarkView->setAlpha(0);
    m_bookmarkView->setHidden(true);
    auto& layer = *m_bookmarkView->layer();
    layer.setShadowColor(OsColor::colorWithRGBA(72 / 255.0, 4 / 255.0, 0, 1));
    layer.setShadowOpacity(1);
    layer.setShadowRadius(25);
    layer.setShadowOffset({ 0, 20 });

    std::optional<std::string> title;
    if (m_bookEntity)
        title = m_bookEntity->titleOrSampleTitle();
    m_hostView = BookContentHostView::create("BookContentViewController", title);
}

BookContentViewController::~BookContentViewController() = default;

void BookContentViewController::initialize()
{
    if (auto holder = m_contentLayoutProviderProviding.lock())
        if (auto provider = holder->contentLayoutProvider())
            m_layout = provider->layout();
    updateContentView(m_layout);
    setUpSubscriptions();
    if (auto infoBar = m_infoBarPresenter.lock())
        infoBar->setInfoBarTitlePresenter(std::weak_ptr<InfoBarTitlePresenter>(self()));
    updateGestureAvailability(m_layout, currentPageTurnStyle());
    if (m_contentEventHandler)
        m_contentEventHandler->registerPresentingViewController(std::weak_ptr<OsViewController>(self()),
            std::weak_ptr<ContentScrollContainerHosting>(self()));
    prepareAdjustablePageLabels();
}

std::shared_ptr<BookContentLayoutProviding> BookContentViewController::currentLayoutProvider() const
{
    auto holder = m_contentLayoutProviderProviding.lock();
    return holder ? holder->contentLayoutProvider() : nullptr;
}

std::optional<PageTurnStyle> BookContentViewController::currentPageTurnStyle() const
{
    auto settings = m_readingSettingsProvider.lock();
    return settings ? std::optional<PageTurnStyle>(settings->pageTurnStyle()) : std::nullopt;
}

// MARK: Properties

std::shared_ptr<OsView> BookContentViewController::contentHostView() const { return m_hostView; }
std::shared_ptr<OsView> BookContentViewController::hostedContentView() const { return m_hostView->contentView(); }

void BookContentViewController::setHostedContentView(std::shared_ptr<OsView> const& view)
{
    if (view != m_hostView->contentView())
        m_hostView->setContentView(view);
}

std::shared_ptr<OsView> const& BookContentViewController::pagedModeView()
{
    if (!m_pagedModeView)
        m_pagedModeView = OsView::create();
    return m_pagedModeView;
}

std::shared_ptr<OsView> const& BookContentViewController::scrollContainerView()
{
    if (!m_scrollContainerView)
        m_scrollContainerView = OsView::create();
    return m_scrollContainerView;
}

std::shared_ptr<OsView> BookContentViewController::contentContainerView()
{
    switch (m_layout) {
    case BEBookLayoutMode::reserved:
    case BEBookLayoutMode::paged:
        return hostedContentView();
    case BEBookLayoutMode::verticalScroll:
    case BEBookLayoutMode::horizontalScroll:
        return scrollContainerView();
    }
    m_log.fault("Unhandled `layout` {}", int64_t(m_layout));
    std::abort();
}

std::shared_ptr<UberScrollContainerView> BookContentViewController::uberScrollContainer() const
{
    if (!m_uberScrollContainer) {
        m_log.fault("The continuous-scroll container was asked for outside a scroll layout");
        std::abort();
    }
    return m_uberScrollContainer;
}

std::shared_ptr<ContentScrollSupport> BookContentViewController::contentScrollContainer() const { return uberScrollContainer(); }

void BookContentViewController::setLayout(BEBookLayoutMode mode)
{
    if (mode == m_layout)
        return;
    m_layout = mode;
    m_updateLocationOnScroll = false;
    updateContentView(mode);
}

std::shared_ptr<OsLayoutConstraint> const& BookContentViewController::bookmarkWidthConstraint()
{
    if (!m_bookmarkWidthConstraint) {
        OsRect frame = m_bookmarkView->frame();
        double width = frame.size.width;
        double ratio = width > 0 ? frame.size.height / width : 1;
        auto widthConstraint = m_bookmarkView->widthAnchor().constraintEqualToConstant(width);
        auto height = m_bookmarkView->heightAnchor().constraintEqualToAnchor(m_bookmarkView->widthAnchor(), ratio);
        OsLayoutConstraint::activateConstraints({ widthConstraint, height });
        m_bookmarkWidthConstraint = widthConstraint;
    }
    return m_bookmarkWidthConstraint;
}

void BookContentViewController::setInfoBarFrameProvider(std::weak_ptr<InfoBarFrameProvider> provider)
{
    m_infoBarFrameProvider = std::move(provider);
    observeInfoBarFrameProvider();
}

// MARK: View life cycle

void BookContentViewController::loadView()
{
    setView(BookContentViewControllerRootView::create(OsScreen::mainScreen()->bounds(), weakAs<BookContentViewController>()));
}

void BookContentViewController::viewDidLoad()
{
    OsViewController::viewDidLoad();
    auto root = view();
    for (auto const& recognizer : gestureRecognizers())
        root->addGestureRecognizer(recognizer);
    m_hostView->setFrame(root->frame());
    m_hostView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(m_hostView);
    m_hostView->setAlpha(0);
    updateHostViewCornerRadius(m_layout, currentPageTurnStyle());
    OsLayoutConstraint::activateConstraints(be_constraintsToFillSuperview(*m_hostView));
    updateHostViewAppearance();
    updateContentView(m_layout);
    if (m_contentEventHandler)
        m_contentEventHandler->setUpMenu();
    root->addSubview(m_bookmarkView);
    auto centerX = m_bookmarkView->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor());
    auto centerY = OsLayoutConstraint::constraintWithItem(m_bookmarkView->layoutItemPointer(), OsLayoutAttribute::CenterY,
        OsLayoutRelation::Equal, root->layoutItemPointer(), OsLayoutAttribute::CenterY, 0.5, 0);
    OsLayoutConstraint::activateConstraints({ centerX, centerY });
    m_bookmarkCenterYConstraint = centerY;
    updateInfoBarFrame();
}

void BookContentViewController::viewDidAppear(bool animated)
{
    OsViewController::viewDidAppear(animated);
    m_hostView->setAlpha(1);
    if (isScroll(m_layout) && m_uberScrollContainer)
        adjustUberScrollOffsets(m_contentLayoutController->currentLocationProvider()->currentLocation());
    if (!m_contentHostEnvironmentProvider || !m_contentHostEnvironmentProvider->isHostedForSnapshotting())
        for (auto const& loader : m_contentLayoutController->contentLoaders())
            loader->resumeMediaContent();
    if (m_contentEventHandler)
        m_contentEventHandler->setUpMenu();
}

void BookContentViewController::viewDidDisappear(bool animated)
{
    OsViewController::viewDidDisappear(animated);
    for (auto const& loader : m_contentLayoutController->contentLoaders())
        loader->pauseMediaContent();
}

void BookContentViewController::viewDidMoveToWindow()
{
    auto root = viewIfLoaded();
    if (root && root->window())
        m_contentLayoutController->registerBackgroundHostView(root);
}

void BookContentViewController::traitCollectionDidChange() { updateHostViewAppearance(); }

void BookContentViewController::viewWillTransitionToSizeWithTransitionCoordinator(OsSize size,
    std::shared_ptr<OsViewControllerTransitionCoordinator> const& coordinator)
{
    m_updateLocationOnScroll = false;
    OsViewController::viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    if (auto presented = presentedViewController(); presented && presented->modalPresentationStyle() == OsModalPresentationStyle::Popover)
        presented->dismissViewController(false);
    installTransitionSnapshotView(true);
    OsPoint origin = isViewLoaded() ? view()->frame().origin : OsPoint {};
    std::weak_ptr<BookContentViewController> weakSelf = self();
    auto alongside = [weakSelf, origin, size](OsViewControllerTransitionCoordinator&) {
        if (auto self = weakSelf.lock(); self && self->m_contentSnapshotView)
            self->m_contentSnapshotView->setFrame({ origin, size });
    };
    if (coordinator)
        coordinator->animateAlongsideTransition(alongside, {});
}

// MARK: Content container

ContentScrollSupportScrollOrientation BookContentViewController::scrollOrientation(BEBookLayoutMode mode) const
{
    switch (mode) {
    case BEBookLayoutMode::horizontalScroll:
        return ContentScrollSupportScrollOrientation::horizontal;
    case BEBookLayoutMode::paged:
    case BEBookLayoutMode::verticalScroll:
        return ContentScrollSupportScrollOrientation::vertical;
    case BEBookLayoutMode::reserved:
        m_log.error("Unsupported scrollOrientation `.reserved` -- assuming `vertical`");
        return ContentScrollSupportScrollOrientation::vertical;
    }
    m_log.fault("Unknown BookLayoutMode");
    std::abort();
}

void BookContentViewController::installUberScrollContainerIfNeeded()
{
    if (m_uberScrollContainer)
        return;
    auto container = UberScrollContainerView::create(scrollOrientation(m_layout), OsRectZero);
    container->setLayoutController(m_contentLayoutController);
    container->setLocationProvider(m_contentLayoutController->currentLocationProvider());
    container->setScrollDelegateOfContainer(std::weak_ptr<UberScrollContainerViewDelegate>(self()));
    m_uberScrollContainer = container;
    container->setPaginatingService(m_paginatingService);
}

void BookContentViewController::updateContentView(BEBookLayoutMode mode)
{
    BEBookLayoutMode sanitizedMode = sanitized(mode);
    if (mode == BEBookLayoutMode::reserved)
        m_log.fault("Attempt to `updateContentView` with a `.reserved` layout! Will use {}`", descriptionOf(sanitizedMode));
    auto settings = m_readingSettingsProvider.lock();
    if (!settings)
        return;
    updateHostViewCornerRadius(mode, settings->pageTurnStyle());
    auto sender = self();
    BETestDriver::shared()->postEvent("kBETestDriverPagedToScrolledAnimationStart", sender);
    if (isScroll(sanitizedMode)) {
        installUberScrollContainerIfNeeded();
        setHostedContentView(scrollContainerView());
        auto container = m_uberScrollContainer;
        container->setupSubscriptions();
        pagePanRecognizer()->setEnabled(false);
        m_hostView->addSubview(container);
        m_hostView->sendSubviewToBack(container);
        container->setTranslatesAutoresizingMaskIntoConstraints(false);
        OsLayoutConstraint::activateConstraints({
            container->topAnchor().constraintEqualToAnchor(m_hostView->topAnchor()),
            container->bottomAnchor().constraintEqualToAnchor(m_hostView->bottomAnchor()),
            container->leadingAnchor().constraintEqualToAnchor(m_hostView->leadingAnchor()),
            container->trailingAnchor().constraintEqualToAnchor(m_hostView->trailingAnchor()),
        });
        container->setOrientation(scrollOrientation(sanitizedMode));
        scrollContainerView()->addGestureRecognizer(container->panGestureRecognizer());
    } else if (sanitizedMode == BEBookLayoutMode::paged) {
        m_failedLocation.reset();
        if (m_uberScrollContainer) {
            m_uberScrollContainer->removeFromSuperview();
            if (auto pan = m_uberScrollContainer->panGestureRecognizer())
                if (m_scrollContainerView)
                    m_scrollContainerView->removeGestureRecognizer(pan);
            m_uberScrollContainer->cancelSubscriptions();
            m_uberScrollContainer = nullptr;
        }
        setHostedContentView(pagedModeView());
        pagePanRecognizer()->setEnabled(true);
    } else {
        m_log.fault("Unhandled/Unknown layout {}", descriptionOf(sanitizedMode));
        std::abort();
    }
    updateHostViewInsets();
    BETestDriver::shared()->postEvent("kBETestDriverPagedToScrolledAnimationEnd", sender);
}

void BookContentViewController::contentLayoutProviderDidChange(std::shared_ptr<BookContentLayoutProviding> const& provider)
{
    if (!OsDispatchQueue::isMainThread()) {
        m_log.fault("contentLayoutProviderDidChange off the main queue");
        std::abort();
    }
    m_updateLocationOnScroll = false;
    if (auto content = hostedContentView())
        content->layoutIfNeeded();
    updateHostViewAppearance(provider);
    updateHostViewInsets();
    refreshPageNumberLabels();
    if (provider && m_layout == provider->layout())
        updateVisibleContentViews(m_contentLayoutController->currentVisibleContent().loaders, true);
}

// MARK: Transition cover

void BookContentViewController::cancelSnapshotCleanup()
{
    if (m_pendingCleanup)
        *m_pendingCleanup = true;
    m_pendingCleanup = nullptr;
}

void BookContentViewController::scheduleSnapshotCleanup(double delay)
{
    cancelSnapshotCleanup();
    auto token = std::make_shared<bool>(false);
    m_pendingCleanup = token;
    std::weak_ptr<BookContentViewController> weakSelf = self();
    OsDispatchQueue::main()->after(OsSeconds(delay), [weakSelf, token] {
        if (*token)
            return;
        if (auto self = weakSelf.lock())
            self->cleanupSnapshotView();
    });
}

void BookContentViewController::installTransitionSnapshotView(bool blank)
{
    if (m_contentSnapshotView) {
        m_log.info("`contentSnapshotView` already in place - resetting timer");
        scheduleSnapshotCleanup(0.5);
        return;
    }
    auto root = viewIfLoaded();
    if (root)
        m_contentSnapshotView = blank ? OsView::create(root->frame()) : root->snapshotViewAfterScreenUpdates(false);
    auto cover = m_contentSnapshotView;
    if (!cover) {
        m_log.info("Failed to get snapshot of content for transition in layout state");
        return;
    }
    auto settings = m_readingSettingsProvider.lock();
    cover->setBackgroundColor(settings ? settings->currentTheme().backgroundColor : OsColor::whiteColor());
    if (DebugContentLayout()) {
        cover->layer()->setBorderColor(OsColor::colorWithRGBA(50 / 255.0, 173 / 255.0, 230 / 255.0));
        cover->layer()->setBorderWidth(50);
    }
    cover->setFrame(root->frame());
    m_log.notice("Installing snapshot view #loadingStatus");
    root->addSubview(cover);
    root->bringSubviewToFront(cover);
    if (blank) {
        cover->setAlpha(0);
        OsView::animateWithDuration(0.2, [cover] { cover->setAlpha(1); });
    }
    scheduleSnapshotCleanup(0.5);
}

void BookContentViewController::cleanupSnapshotView()
{
    cancelSnapshotCleanup();
    auto cover = m_contentSnapshotView;
    std::weak_ptr<BookContentViewController> weakSelf = self();
    OsView::animateWithDuration(
        0.2,
        [cover] {
            if (cover)
                cover->setAlpha(0);
        },
        [weakSelf, cover](bool) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            self->m_log.notice("Removing snapshot view #loadingStatus");
            // A cover installed meanwhile stays.
            if (self->m_contentSnapshotView != cover)
                return;
            if (cover)
                cover->removeFromSuperview();
            self->m_contentSnapshotView = nullptr;
        });
}

// MARK: Subscriptions

void BookContentViewController::setUpSubscriptions()
{
    auto holder = m_contentLayoutProviderProviding.lock();
    auto settings = m_readingSettingsProvider.lock();
    if (!holder || !settings)
        return;
    std::weak_ptr<BookContentViewController> weakSelf = self();
    auto const& log = bookContentViewControllerClassLog();
    OsPublisherScheduler mainQueue(OsDispatchQueue::main());
    OsPublisherScheduler mainRunLoop(OsRunLoop::main());
    auto gone = [&log](char const* what) { log.error("{} updated but {} is not alive to show it!", what, bcvcGoneName); };

    m_cancellables.contentLayout = holder->contentLayoutProviderPublisher().sink([weakSelf](std::shared_ptr<BookContentLayoutProviding> const& provider) {
        if (auto self = weakSelf.lock())
            self->contentLayoutProviderDidChange(provider);
    });
    if (auto chrome = m_chromeStateController.lock()) {
        m_cancellables.chromeState = chrome->hiddenPublisher().receiveOn(mainQueue).sink([weakSelf](bool) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (ChromeStateController::axNeedsChrome()) {
                self->refreshPageNumberLabels();
                return;
            }
            // The host view is looked up again at each step: it may be gone.
            std::weak_ptr<BookContentHostView> weakHost = self->m_hostView;
            auto setAlpha = [weakHost](double alpha) {
                auto host = weakHost.lock();
                if (!host)
                    return;
                for (auto const& label : host->pageLabels())
                    if (auto superview = label->superview())
                        superview->setAlpha(alpha);
            };
            OsView::animateWithDuration(
                0.1, 0, OsViewAnimationOptionBeginFromCurrentState, [setAlpha] { setAlpha(0); },
                [weakSelf, setAlpha](bool) {
                    if (auto self = weakSelf.lock())
                        self->refreshPageNumberLabels();
                    OsView::animateWithDuration(0.15, 0, OsViewAnimationOptionBeginFromCurrentState, [setAlpha] { setAlpha(1); }, {});
                });
        });
    } else {
        m_cancellables.chromeState.reset();
    }
    m_cancellables.visibleContent = m_contentLayoutController->currentVisibleContentPublisher().sink(
        [weakSelf, gone](BookContentLayoutController::PartialContent const& content) {
            auto self = weakSelf.lock();
            if (!self)
                return gone("CurrentVisibleContent");
            auto ordinals = ordinalsDescription(content.loaders);
            self->m_log.debug("Begin update current visible content {}", ordinals);
            self->updateVisibleContentViews(content.loaders, false);
            self->m_log.debug("End update current visible content {}", ordinals);
        });
    m_cancellables.currentTheme = settings->currentThemePublisher().receiveOn(mainQueue).sink([weakSelf, gone](BookThemeEntity const&) {
        auto self = weakSelf.lock();
        if (!self)
            return gone("CurrentTheme");
        self->m_updateLocationOnScroll = false;
        self->updateHostViewAppearance();
    });
    std::weak_ptr<ReadingSettingsProviding> weakSettings = settings;
    m_cancellables.layoutMode = m_layoutModeProvider->layoutModePublisher()
                                    .receiveOn(mainQueue)
                                    .throttle(OsSeconds(0.05), mainRunLoop, true)
                                    .sink([weakSelf, settings, gone](BEBookLayoutMode mode) {
                                        auto self = weakSelf.lock();
                                        if (!self)
                                            return gone("LayoutMode");
                                        if (mode == BEBookLayoutMode::reserved) {
                                            self->m_log.error("Attempt to update from layoutMode:`{}` to layoutMode:`reserved`! We will not update layout",
                                                descriptionOf(self->m_layout));
                                            return;
                                        }
                                        if (mode != self->m_layout)
                                            self->setLayout(mode);
                                        self->updateGestureAvailability(self->m_layout, settings->pageTurnStyle());
                                    });
    m_cancellables.fontSizeDebounced = settings->fontSizePublisher().receiveOn(mainQueue).debounce(OsSeconds(0.5), mainRunLoop).sink([weakSelf, gone](float) {
        auto self = weakSelf.lock();
        if (!self)
            return gone("FontSize (delayed)");
        self->updateHostViewAppearance();
    });
    m_cancellables.fontSizeImmediate = settings->fontSizePublisher().sink([weakSelf, gone](float) {
        auto self = weakSelf.lock();
        if (!self)
            return gone("FontSize");
        self->m_updateLocationOnScroll = false;
    });
    if (auto locations = m_contentLayoutController->currentLocationProvider())
        m_cancellables.currentLocation = locations->currentLocationPublisher().sink([weakSelf, gone](Location const& location) {
            auto self = weakSelf.lock();
            if (!self)
                return gone("#currentLoc");
            self->currentLocationDidChange(location);
        });
    if (m_pageNumberProvider)
        if (auto physical = m_pageNumberProvider->usePhysicalPages())
            m_cancellables.usePhysicalPages = physical->eraseToAnyPublisher().receiveOn(mainQueue).sink([weakSelf, gone](bool) {
                auto self = weakSelf.lock();
                if (!self)
                    return gone("usePhysicalPages");
                self->refreshPageNumberLabels();
            });
    if (m_paginatingService)
        m_cancellables.paginationComplete = m_paginatingService->paginationComplete().receiveOn(mainQueue).sink([weakSelf, gone](bool complete) {
            auto self = weakSelf.lock();
            if (!self)
                return gone("paginationComplete");
            if (!complete)
                return;
            self->refreshPageNumberLabels();
            auto loader = self->rdaxLoaderForCurrentLocation();
            auto book = self->m_paginatingService->bookPaginationEntity();
            if (loader && book && self->m_pageNumberProvider)
                loader->updateAccessibilityValue({ ContentLoadingAccessibilityKeys::Kind::pageCount,
                    OsValue(double(self->m_pageNumberProvider->pageNumber(book->lastLocation().value_or(PageLocation(0, 0))))) });
        });
    m_cancellables.pageTurnStyle = settings->pageTurnStylePublisher().receiveOn(mainQueue).sink([weakSelf, settings](PageTurnStyle style) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto provider = self->currentLayoutProvider();
        BEBookLayoutMode mode = provider ? provider->layout() : self->m_layout;
        self->updateHostViewCornerRadius(mode, style);
        self->updateGestureAvailability(mode, style);
    });
    {
        // The observer ends with the subscription.
        auto subject = OsPassthroughSubject<OsVoid>::create();
        auto observer = OsNotificationCenter::defaultCenter()->addObserverForName(std::string(OsEditMenuDidHideNotification), nullptr,
            nullptr, [subject](OsNotification const&) { subject->send(OsVoid {}); });
        auto inner = std::make_shared<OsAnyCancellable>(subject->eraseToAnyPublisher().receiveOn(mainQueue).sink([weakSelf, gone](OsVoid) {
            auto self = weakSelf.lock();
            if (!self)
                return gone("didHideMenuNotification");
            if (self->m_contentEventHandler)
                self->m_contentEventHandler->setUpMenu();
        }));
        m_cancellables.hideMenu = OsAnyCancellable([inner, observer] {
            OsNotificationCenter::defaultCenter()->removeObserver(observer);
            inner->cancel();
        });
    }
    // Each request is taken at once and handled on the main queue, so that a
    // request sent just before the controller goes is still answered.
    m_cancellables.snapshot = m_snapshotRequester->eraseToAnyPublisher().sink([weakSelf, gone](SnapshotCompletion const& completion) {
        OsDispatchQueue::main()->async([weakSelf, gone, completion] {
            auto self = weakSelf.lock();
            if (!self) {
                gone("snapshotRequester");
                if (completion)
                    completion(BookContent::SnapshotError::of(BookContent::SnapshotError::Case::missingContent).error());
                return;
            }
            self->requestSnapshot(completion);
        });
    });
    m_cancellables.layoutState = m_contentLayoutController->layoutStatePublisher().sink([weakSelf, gone](BookContentLayoutController::LayoutState state) {
        auto self = weakSelf.lock();
        if (!self)
            return gone("layoutState");
        if (state == BookContentLayoutController::LayoutState::aboutToChange)
            self->installTransitionSnapshotView(false);
        else if (state == BookContentLayoutController::LayoutState::done)
            self->cleanupSnapshotView();
    });
    if (m_contentEventHandler)
        m_cancellables.movementState = m_contentEventHandler->movementStatePublisher().sink([weakSelf](PageMovementState const& state) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            bool dragging = !state.isIdle;
            if (dragging == self->m_isHandlingPageDrag)
                return;
            self->m_isHandlingPageDrag = dragging;
            if (auto chrome = self->m_chromeStateController.lock(); chrome && chrome->userInteracting() != dragging)
                chrome->setUserInteracting(dragging);
            self->m_hostView->setUserInteractionEnabled(!dragging);
            self->m_log.debug("Allowing hostView interaction? {}", !dragging);
        });
}
