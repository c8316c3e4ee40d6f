#include "BookReaderContainerViewController.h"

#include "BookContentPresenter.h"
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

void BookReaderContainerViewController::subscribe()
{
    auto self = sharedAs<BookReaderContainerViewController>();
    std::weak_ptr<BookReaderContainerViewController> weak = self;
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
                OsDeclWithAnimation(OsDeclAnimation::spring(0.45, 0.75), apply);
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
    auto book = bookEntity();
    bool snapshotting = m_module.bookReaderHostEnvironmentProvider && m_module.bookReaderHostEnvironmentProvider->isHostedForSnapshotting();
    if (!snapshotting && !DebugOptions::tapTogglesChrome() && m_module.infoBarMessenger && book)
        m_module.infoBarMessenger->showTimedMessage(InfoBar::Content::info(book->title(), std::nullopt, true, false));
    if (m_module.currentLocationController)
        m_module.currentLocationController->start();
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

void BookReaderContainerViewController::assetViewControllerWillOpen(bool)
{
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

void BookReaderContainerViewController::paginationCompleted(std::shared_ptr<BookPaginationEntity> const&)
{
    m_log.info("Pagination completed for {}", OsPublic(assetViewControllerAssetID()));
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
