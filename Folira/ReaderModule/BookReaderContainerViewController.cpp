#include "BookReaderContainerViewController.h"

#include "BookContentLayoutController.h"
#include "BookLayoutModeManaging.h"
#include "BookContentPresenter.h"
#include "BookReaderActionTarget.h"
#include "BookReaderCloseGestures.h"
#include "BookReaderProgressReporter.h"
#include "BookReaderSnapshotHandler.h"
#include "BuyButtonModule.h"
#include "CloseGestureManager.h"
#include "ContentLoaderView.h"
#include "ContentLoading.h"
#include "EndOfBookExperienceController.h"
#include "OsDisplayCornerRadius.h"
#include "OsManagedObjectContext.h"
#include "PLBookInfo.h"
#include "OsPanGestureRecognizer.h"
#include "OsSwipeGestureRecognizer.h"
#include "OsWebView.h"
#include "OsWindow.h"

#include <algorithm>
#include <cmath>
#include "PLTestDriver.h"
#include "PageMovementController.h"
#include "RDEpubManualCurlDriver.h"
#include "SampleHeaderModule.h"
#include "BookContentViewController.h"
#include "BookEntity.h"
#include "BookProviderService.h"
#include "BookReaderDataManager.h"
#include "BookReaderLayoutController.h"
#include "BookReaderPresenter.h"
#include "BookReaderSnapshotThrottler.h"
#include "ChromeStateController.h"
#include "CurrentLocationController.h"
#include "CurrentLocationPersisting.h"
#include "CurrentLocationProvider.h"
#include "DebugOptions.h"
#include "InfoBarModule.h"
#include "OsAccessibilitySettings.h"
#include "OsCurrentValueSubject.h"
#include "OsDeclHostingController.h"
#include "OsDispatch.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "PageCurlViewController.h"
#include "Paginating.h"
#include "REActionMenuState.h"
#include "REBookReaderHostEnvironmentProviding.h"

std::shared_ptr<BookReaderContainerViewController> BookReaderContainerViewController::create(OsDeclView readerView, Module module)
{
    auto container = std::shared_ptr<BookReaderContainerViewController>(new BookReaderContainerViewController(std::move(readerView), std::move(module)));
    container->subscribe();
    return container;
}

BookReaderContainerViewController::BookReaderContainerViewController(OsDeclView readerView, Module module)
    : m_module(std::move(module))
    , m_readerRoot(std::move(readerView))
    , m_intaroInfoSubject(OsCurrentValueSubject<std::optional<HXIntaroAssetViewControllerInfo>>::create(std::nullopt))
{
}

BookReaderContainerViewController::~BookReaderContainerViewController() = default;

std::shared_ptr<BookEntity> BookReaderContainerViewController::bookEntity() const
{
    return m_module.bookProviderService ? m_module.bookProviderService->bookEntity() : nullptr;
}

bool BookReaderContainerViewController::isAssetSnapshotEnabled() const
{
    return m_module.snapshotHandler && m_module.snapshotHandler->isAssetSnapshotEnabled();
}

void BookReaderContainerViewController::subscribe()
{
    auto self = sharedAs<BookReaderContainerViewController>();
    std::weak_ptr<BookReaderContainerViewController> weak = self;
    if (m_module.snapshotThrottler)
        m_module.snapshotThrottler->setDelegate(std::static_pointer_cast<BookReaderSnapshotThrottlerDelegate>(self));

    BookReaderProgressReporter::Context progress;
    progress.bookEntity = [weak] {
        auto self = weak.lock();
        return self ? self->bookEntity() : nullptr;
    };
    progress.isPaginationComplete = [weak] {
        auto self = weak.lock();
        return self && self->m_module.paginationService && self->m_module.paginationService->isPaginationComplete();
    };
    progress.bookPaginationEntity = [weak]() -> std::shared_ptr<BookPaginationEntity> {
        auto self = weak.lock();
        return self && self->m_module.paginationService ? self->m_module.paginationService->bookPaginationEntity() : nullptr;
    };
    progress.isAssetSnapshotEnabled = [weak] {
        auto self = weak.lock();
        return self && self->isAssetSnapshotEnabled();
    };
    progress.viewReady = [weak] {
        auto self = weak.lock();
        return self && self->m_viewReady;
    };
    progress.assetViewController = [weak]() -> PLAssetViewController* {
        auto self = weak.lock();
        return self.get();
    };
    m_progressReporter = BookReaderProgressReporter::create(std::move(progress));

    BookReaderCloseGestureContext gestures;
    gestures.presenter = std::static_pointer_cast<BookAssetPresenter>(self);
    std::weak_ptr<PageMovementController> movement = m_module.pageTurnController;
    gestures.isPageMovementIdle = [movement] {
        auto controller = movement.lock();
        return !controller || controller->movementState().isIdle;
    };
    std::weak_ptr<BookLayoutModeManaging> modes = m_module.layoutModeManager;
    gestures.isScrollLayoutMode = [modes] {
        auto manager = modes.lock();
        return manager && isScroll(manager->layoutMode());
    };
    auto book = bookEntity();
    gestures.isSample = book && book->sample();
    std::weak_ptr<CloseGestureManager> closeManager = m_module.closeGestureManager;
    gestures.disallowedRects = [closeManager] {
        auto manager = closeManager.lock();
        return manager ? manager->disallowedRects() : std::vector<OsRect> {};
    };
    std::weak_ptr<BookReaderViewModel> readerModel = m_module.viewModel;
    gestures.isReadingSettingsShown = [readerModel] {
        auto model = readerModel.lock();
        return model && model->overlay.value() && model->overlay.value()->isReadingSettings();
    };
    gestures.layoutController = m_module.layoutController;
    gestures.actionTarget = m_module.actionTarget;
    gestures.displayCornerRadius = [weak] {
        auto self = weak.lock();
        auto root = self ? self->viewIfLoaded() : nullptr;
        return root ? OsDisplayCornerRadius(root->traitCollection()) : 0.0;
    };
    m_closeGestures = BookReaderCloseGestures::create(std::move(gestures));

    makeEndOfBookExperienceController();
    if (auto provider = m_module.currentLocationProvider) {
        m_subscriptions.push_back(provider->currentLocationPublisher().sink([weak](Location const& location) {
            auto self = weak.lock();
            if (self && self->m_progressReporter)
                self->m_progressReporter->updateProgress(location.pageLocation());
        }));
    }
    if (auto state = m_module.statusBarStateProvider.lock()) {
        state->setStatusBarStateChangehandler(std::static_pointer_cast<StatusBarStateChangeHandling>(self));
        if (m_module.viewModel)
            m_module.viewModel->statusBarHidden.set(state->statusBarHidden());
    }
    auto model = m_module.viewModel;
    if (model && model->actionMenuState()) {
        std::weak_ptr<ChromeStateController> chrome = m_module.chromeStateController;
        m_subscriptions.push_back(model->actionMenuState()->closed().publisher().sink([weak, chrome](bool closed) {
            auto self = weak.lock();
            if (!self)
                return;
            if (closed) {
                if (auto controller = chrome.lock()) {
                    if (controller->hidden())
                        controller->show();
                    controller->hideAfterDelay();
                }
            }
            auto model = self->m_module.viewModel;
            if (!model)
                return;
            auto apply = [model, closed] {
                model->chromeShouldHide.set(closed);
                model->updateHideChrome();
            };
            if (OsAccessibilitySettings::isReduceMotionEnabled())
                apply();
            else
                OsDeclWithAnimation(OsDeclAnimation::interpolatingSpring(1, 200, 30, 0), apply);
        }));
    }
    if (model) {
        m_subscriptions.push_back(model->overlay.publisher().sink([weak](std::optional<BookReaderOverlay> const&) {
            auto self = weak.lock();
            auto book = self ? self->bookEntity() : nullptr;
            if (book)
                self->setIntaroInfo(HXIntaroAssetViewControllerInfo(book->assetID(), book->title(), book->author(), true));
        }));
    }
}

void BookReaderContainerViewController::makeEndOfBookExperienceController()
{
    auto book = bookEntity();
    auto model = m_module.viewModel;
    if (!HXAugmentedExperienceManager::endOfBookExperienceFeatureEnabled() || !book || book->sample() || !model)
        return;
    auto settingsOpen = model->overlay.publisher()
                            .map([](std::optional<BookReaderOverlay> const& overlay) { return overlay && overlay->isReadingSettings(); })
                            .removeDuplicates();
    auto sheetOpen = model->overlay.publisher()
                         .map([](std::optional<BookReaderOverlay> const& overlay) { return overlay && overlay->presentedSheet().has_value(); })
                         .removeDuplicates();
    auto menuClosed = model->actionMenuState() ? model->actionMenuState()->closed().publisher() : OsPublisher<bool>().prepend(true);
    auto self = sharedAs<BookReaderContainerViewController>();
    auto record = m_module.bookProviderService ? m_module.bookProviderService->book() : nullptr;
    auto make = [&] {
        m_endOfBookExperienceController = EndOfBookExperienceController::create(std::static_pointer_cast<OsViewController>(self),
            std::static_pointer_cast<HXBookPositionEmitting>(self), m_module.bookProviderService, record, m_module.currentLocationProvider, menuClosed,
            settingsOpen, sheetOpen);
    };
    // The book record belongs to its store's context: it is read there.
    if (auto context = record ? record->managedObjectContext() : nullptr)
        context->performAndWait(make);
    else
        make();
}

std::shared_ptr<BookReaderSnapshotReceiving> BookReaderContainerViewController::snapshotReceiver() const
{
    return std::dynamic_pointer_cast<BookReaderSnapshotReceiving>(assetViewControllerDelegate());
}

void BookReaderContainerViewController::setIntaroInfo(HXIntaroAssetViewControllerInfo info)
{
    if (m_intaroInfoSubject->value() && m_intaroInfo == info)
        return;
    m_intaroInfo = std::move(info);
    m_intaroInfoSubject->send(m_intaroInfo);
}

OsPublisher<std::optional<HXIntaroAssetViewControllerInfo>> BookReaderContainerViewController::intaroInfoPublisher() const
{
    return m_intaroInfoSubject->eraseToAnyPublisher();
}

std::string BookReaderContainerViewController::assetViewControllerAssetID() const
{
    auto book = bookEntity();
    return book ? book->assetID() : std::string();
}

std::string BookReaderContainerViewController::assetViewControllerDisplayTitle() const
{
    auto book = bookEntity();
    return book ? book->title() : std::string();
}

void BookReaderContainerViewController::loadView()
{
    auto root = OsView::create({ { 0, 0 }, { 100, 100 } });
    root->setBackgroundColor(OsColor::clearColor());
    setView(root);
}

void BookReaderContainerViewController::viewDidLoad()
{
    auto root = view();
    m_blurView = OsView::create(root->bounds());
    m_blurView->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
    root->addSubview(m_blurView);
    m_readerView = OsDeclHostingView::create(m_readerRoot, root->bounds());
    m_readerView->setClipsToBounds(true);
    m_readerView->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
    m_readerView->setAccessibilityIdentifier("BookReaderView");
    if (m_closeGestures) {
        m_readerView->addGestureRecognizer(m_closeGestures->panDismissGesture());
        m_readerView->addGestureRecognizer(m_closeGestures->swipeDismissGesture());
        m_closeGestures->setViews(root, m_readerView, m_blurView);
    }
    root->addSubview(m_readerView);
    if (auto locking = m_module.orientationLocking) {
        std::weak_ptr<BookReaderContainerViewController> weak = sharedAs<BookReaderContainerViewController>();
        m_subscriptions.push_back(locking->isOrientationLockedPublisher().sink([weak](bool locked) {
            // The window asks for the supported orientations at its next rotation.
            if (auto self = weak.lock())
                self->m_log.info("Orientation lock {}", locked ? "on" : "off");
        }));
    }
}

void BookReaderContainerViewController::viewDidLayoutSubviews()
{
    auto root = view();
    if (m_blurView)
        m_blurView->setFrame(root->bounds());
    if (m_readerView)
        m_readerView->setFrame(root->bounds());
    if (auto host = m_module.bookReaderHostEnvironmentProvider) {
        OsRect frame = root->frame();
        if (!(host->frame() == frame))
            host->setFrame(frame);
        if (!(host->safeAreaInsets() == root->safeAreaInsets()))
            host->setSafeAreaInsets(root->safeAreaInsets());
    }
    if (m_module.paginationService && root->window())
        m_module.paginationService->registerBackgroundHostView(root);
}

void BookReaderContainerViewController::viewWillTransitionToSizeWithTransitionCoordinator(OsSize size,
    std::shared_ptr<OsViewControllerTransitionCoordinator> const&)
{
    if (auto host = m_module.bookReaderHostEnvironmentProvider)
        host->setFrame({ view()->frame().origin, size });
}

void BookReaderContainerViewController::viewDidAppear(bool)
{
    m_viewReady = true;
    if (m_progressReporter && m_module.currentLocationProvider)
        m_progressReporter->updateProgress(m_module.currentLocationProvider->currentLocation().pageLocation());
    auto book = bookEntity();
    bool snapshotting = isAssetSnapshotEnabled()
        || (m_module.bookReaderHostEnvironmentProvider && m_module.bookReaderHostEnvironmentProvider->isHostedForSnapshotting());
    if (!snapshotting && !DebugOptions::tapTogglesChrome() && m_module.infoBarMessenger && book)
        m_module.infoBarMessenger->showTimedMessage(InfoBar::Content::info(book->title(), std::nullopt, true, false));
    PLTestDriver::shared()->postEvent("bookViewDidAppear", sharedAs<OsObject>());
    if (m_module.currentLocationController)
        m_module.currentLocationController->start();
    // The reader takes the keyboard unless something in it already has it
    // (a search field), so that its key commands reach it rather than the
    // screen it covers.
    auto window = view()->window();
    auto first = window ? window->firstResponder() : nullptr;
    auto firstView = std::dynamic_pointer_cast<OsView>(first);
    bool insideReader = first.get() == static_cast<OsResponder*>(this) || (firstView && firstView->isDescendantOfView(view().get()));
    if (window && !insideReader && !becomeFirstResponder())
        m_log.error("The reader could not take the keyboard");
}

void BookReaderContainerViewController::viewWillDisappear(bool)
{
    PLTestDriver::shared()->postEvent("bookViewWillDisappear", sharedAs<OsObject>());
}

void BookReaderContainerViewController::viewDidDisappear(bool)
{
    // A close drag leaves the reader shrunk and rounded for the closing
    // animation; the next appearance starts flat.
    if (m_readerView) {
        m_readerView->setTransform(OsAffineTransform::identity());
        m_readerView->layer()->setCornerRadius(0);
    }
    if (m_blurView)
        m_blurView->layer()->setBackdropMaterial(std::nullopt);
}

std::vector<std::shared_ptr<OsKeyCommand>> BookReaderContainerViewController::keyCommands() const
{
    auto base = OsViewController::keyCommands();
    return m_closeGestures ? m_closeGestures->keyCommands(std::move(base)) : base;
}

std::shared_ptr<OsResponder> BookReaderContainerViewController::targetForActionWithSender(OsSelector const& action,
    std::shared_ptr<OsObject> const& sender)
{
    auto base = [&] { return OsViewController::targetForActionWithSender(action, sender); };
    if (!m_closeGestures)
        return base();
    return m_closeGestures->targetForAction(action, sender, OsViewController::canPerformActionWithSender(action, sender), base);
}

bool BookReaderContainerViewController::accessibilityPerformEscape()
{
    return m_closeGestures && m_closeGestures->accessibilityPerformEscape();
}

void BookReaderContainerViewController::pressesBegan(OsPressSet const& presses, OsEvent const* event)
{
    bool escape = std::any_of(presses.begin(), presses.end(), [](auto const& press) {
        auto const& key = press->key();
        return key.keyCode == OsKeyboardUsage::Escape || key.charactersIgnoringModifiers == OsKeyInputEscape;
    });
    if (escape && accessibilityPerformEscape())
        return;
    OsViewController::pressesBegan(presses, event);
}

void BookReaderContainerViewController::open(bool)
{
    m_log.info("Opening {}", OsPublic(assetViewControllerAssetID()));
}

void BookReaderContainerViewController::openToLocation(std::shared_ptr<RDLocation> const& location, bool)
{
    if (m_module.navigationHandler)
        m_module.navigationHandler->openLocation(location);
}

void BookReaderContainerViewController::jumpToBeginningAnimated(bool)
{
    if (m_module.currentLocationController)
        m_module.currentLocationController->moveToPageNumber(1);
}

void BookReaderContainerViewController::saveStateClosing(bool)
{
    if (m_module.interactor)
        m_module.interactor->saveCurrentLocation(false);
}

void BookReaderContainerViewController::saveStateClosingSuspending(bool, bool)
{
    if (m_module.interactor)
        m_module.interactor->saveCurrentLocation(false);
}

void BookReaderContainerViewController::assetViewControllerPrepareForReload()
{
    if (m_module.interactor)
        m_module.interactor->saveCurrentLocation(true);
}

void BookReaderContainerViewController::makeBuyButton()
{
    auto delegate = assetViewControllerDelegate();
    if (!m_module.buyButtonHost || !delegate)
        return;
    auto profile = delegate->assetViewControllerProductProfile(*this);
    m_buyButtonPresenter = BuyButtonModuleFactory::createModule(profile, std::static_pointer_cast<REBuyBookService>(sharedAs<BookReaderContainerViewController>()));
    if (m_buyButtonPresenter)
        m_module.buyButtonHost->hostBuyButton(m_buyButtonPresenter);
}

void BookReaderContainerViewController::setBuyButtonProgress(double progress)
{
    std::weak_ptr<BuyButtonPresenter> presenter = m_buyButtonPresenter;
    if (!m_buyButtonPresenter)
        return;
    auto deliver = [presenter, progress] {
        if (auto button = presenter.lock())
            button->progressHandler(progress);
    };
    OsDispatchQueue::performOnMain(deliver);
}

void BookReaderContainerViewController::buyBookWithCompletion(std::function<void(bool)> completion)
{
    auto delegate = assetViewControllerDelegate();
    if (!delegate) {
        if (completion)
            completion(false);
        return;
    }
    delegate->assetViewControllerRequestToBuy(*this, [completion = std::move(completion)](bool bought) {
        if (completion)
            completion(bought);
    });
}

bool BookReaderContainerViewController::isPreordered() const
{
    auto book = bookEntity();
    return book && book->preordered();
}

void BookReaderContainerViewController::setFinishedForAssetID(std::string const& assetID)
{
    if (auto delegate = assetViewControllerDelegate())
        delegate->setFinishedForAssetID(assetID);
}

void BookReaderContainerViewController::buildContextTree(std::map<std::string, std::string> const& cfiByHref)
{
    if (m_progressReporter)
        m_progressReporter->buildContextTree(cfiByHref);
}

void BookReaderContainerViewController::testDriverMove(LocationMovement const& movement)
{
    if (m_module.currentLocationController)
        m_module.currentLocationController->move(movement);
}

void BookReaderContainerViewController::testDriverMoveToPageNumber(int64_t pageNumber)
{
    if (m_module.currentLocationController)
        m_module.currentLocationController->moveToPageNumber(pageNumber);
}

bool BookReaderContainerViewController::performScrollTest(std::string const& name, int64_t iterations, double delta)
{
    if (!m_module.layoutModeManager || !isScroll(m_module.layoutModeManager->layoutMode()))
        return false;
    auto layout = m_module.contentPresenter ? m_module.contentPresenter->contentLayoutController() : nullptr;
    auto ordinal = m_module.currentLocationProvider ? m_module.currentLocationProvider->currentLocation().documentOrdinal() : 0;
    auto loader = layout ? layout->contentLoader(ordinal) : nullptr;
    auto contentView = loader ? loader->contentView() : nullptr;
    auto webView = contentView ? contentView->webView() : nullptr;
    if (!webView)
        return false;
    // The engine has no scroll benchmark of its own: the page scrolls itself
    // one step an animation frame and logs how long the run took.
    // The test's name stays here, in the log; the page gets only numbers.
    auto script = "(function(n,d){var i=0;function s(){if(i++>=n)return;window.scrollBy(0,d);requestAnimationFrame(s);}requestAnimationFrame(s);})("
        + std::to_string(std::max<int64_t>(iterations, 0)) + "," + std::to_string(std::isfinite(delta) ? delta : 0) + ")";
    m_log.info("Running scroll test {} ({} iterations, delta {})", OsPublic(name), iterations, delta);
    webView->evaluateJavaScript(script, {});
    return true;
}

bool BookReaderContainerViewController::simulateManualPageTurn(bool rtl, double time)
{
    auto content = m_module.contentViewController;
    if (!content)
        return true;
    auto bounds = view()->bounds();
    double w = bounds.size.width;
    double h = bounds.size.height;
    OsPoint start = rtl ? OsPoint { 0, h / 2 } : OsPoint { w, h / 2 };
    OsPoint end = rtl ? OsPoint { w, h / 2 } : OsPoint { 0, h / 2 };
    m_manualCurlDriver = RDEpubManualCurlDriver::initWithStartPoint(start, end, time);
    std::weak_ptr<BookContentViewController> weakContent = content;
    m_manualCurlDriver->run([weakContent](RDEpubManualCurlDriver::Step const& step) {
        if (auto content = weakContent.lock())
            content->performPageDrag(step.translation, step.velocity, step.state);
    });
    return true;
}

void BookReaderContainerViewController::assetViewControllerWillOpen(bool)
{
    makeBuyButton();
    if (m_module.interactor)
        m_module.interactor->setIsOpening(true);
}

void BookReaderContainerViewController::assetViewControllerDidOpenAnimated(bool)
{
    if (!m_module.interactor)
        return;
    m_module.interactor->setIsOpening(false);
    m_module.interactor->setOpeningToLocation(false);
}

void BookReaderContainerViewController::assetViewControllerWillEnterForeground()
{
    if (m_module.layoutController)
        m_module.layoutController->willEnterForeground();
}

void BookReaderContainerViewController::assetViewControllerDidEnterBackground()
{
    if (m_module.layoutController)
        m_module.layoutController->didEnterBackground();
}

void BookReaderContainerViewController::assetViewControllerDidCloseAnimated(bool)
{
    if (m_module.interactor) {
        m_module.interactor->saveCurrentLocation(false);
        if (auto persistence = m_module.interactor->currentLocationPersistence())
            persistence->bookHasClosed();
    }
    if (m_module.paginationService)
        m_module.paginationService->cancelAllOperations();
    if (m_module.viewModel)
        m_module.viewModel->isBookOpen.set(false);
}

void BookReaderContainerViewController::handleConfigurationUpdate(std::string reason)
{
    if (!m_module.configurationHandler)
        return;
    if (auto delegate = m_module.configurationHandler->delegate())
        delegate->handleUpdate(BookReaderConfigurationUpdate { std::move(reason) });
}

void BookReaderContainerViewController::assetViewControllerUpdateToolbars()
{
    handleConfigurationUpdate("updateToolbars");
}

void BookReaderContainerViewController::assetViewControllerUpdateCloseStateTypeIfNeeded()
{
    handleConfigurationUpdate("updateCloseStateType");
}

void BookReaderContainerViewController::assetViewControllerUpdateToolbarsForOpenAnimation()
{
    handleConfigurationUpdate("updateToolbarsForOpenAnimation");
}

void BookReaderContainerViewController::assetViewControllerUpdateToolbarsAfterOpenAnimation()
{
    handleConfigurationUpdate("updateToolbarsAfterOpenAnimation");
    if (m_module.viewModel)
        m_module.viewModel->isBookOpen.set(true);
}

std::optional<int64_t> BookReaderContainerViewController::pageCountIncludingUpsell() const
{
    auto delegate = m_module.configurationHandler ? m_module.configurationHandler->delegate() : nullptr;
    if (!delegate)
        return 0;
    // Logged, never printed: standard output belongs to the program's dumps.
    m_log.info("{}: handlePageCountIncludingUpsell()", OsPublic(std::string("BookReaderDataManager")));
    return 1;
}

void BookReaderContainerViewController::didPurchaseWithProductProfile(PLUserPublishingProductProfile const& profile, std::function<void(bool)> completion)
{
    auto dataManager = m_module.purchaseHandler ? std::dynamic_pointer_cast<BookReaderDataManager>(m_module.purchaseHandler->delegate()) : nullptr;
    if (!dataManager) {
        // The purchase cannot be taken in once the reader's data is gone; the
        // caller still hears back.
        if (completion)
            completion(false);
        return;
    }
    if (profile.isPreorder) {
        if (auto book = bookEntity())
            book->setPreordered(true);
    }
    if (completion)
        completion(true);
}

void BookReaderContainerViewController::setAssetIsPreordered(std::optional<int64_t> preordered)
{
    auto dataManager = m_module.purchaseHandler ? std::dynamic_pointer_cast<BookReaderDataManager>(m_module.purchaseHandler->delegate()) : nullptr;
    if (!dataManager)
        return;
    if (auto book = bookEntity())
        book->setPreordered(preordered.value_or(0) != 0);
}

void BookReaderContainerViewController::forceRepagination()
{
    if (m_module.paginationService)
        m_module.paginationService->forceRepagination(assetViewControllerAssetID());
}

void BookReaderContainerViewController::paginationCompleted(std::shared_ptr<BookPaginationEntity> const& entity)
{
    m_log.info("Pagination completed for {}", OsPublic(assetViewControllerAssetID()));
    if (entity && m_progressReporter)
        m_progressReporter->paginationCompleted(*entity);
}

bool BookReaderContainerViewController::prefersStatusBarHidden() const
{
    auto state = m_module.statusBarStateProvider.lock();
    return state ? state->statusBarHidden() : false;
}

OsInterfaceOrientationMask BookReaderContainerViewController::supportedInterfaceOrientations() const
{
    auto locking = m_module.orientationLocking;
    if (locking && locking->isOrientationLocked()) {
        switch (locking->lockedOrientation()) {
        case OsInterfaceOrientation::LandscapeRight:
            return OsInterfaceOrientationMaskLandscapeRight;
        case OsInterfaceOrientation::LandscapeLeft:
            return OsInterfaceOrientationMaskLandscapeLeft;
        default:
            // Portrait, and anything the lock never stores.
            return OsInterfaceOrientationMaskPortrait;
        }
    }
    return OsInterfaceOrientationMaskPortrait | OsInterfaceOrientationMaskLandscapeLeft | OsInterfaceOrientationMaskLandscapeRight;
}

void BookReaderContainerViewController::statusBarStateDidChange()
{
    auto root = viewIfLoaded();
    if (!root || !root->window())
        return;
    if (m_module.viewModel)
        m_module.viewModel->statusBarHidden.set(prefersStatusBarHidden());
}
