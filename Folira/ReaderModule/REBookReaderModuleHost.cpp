#include "REBookReaderModuleHost.h"

#include "DebugOptions.h"
#include "OsApplication.h"
#include "OsLayer.h"
#include "OsNotificationCenter.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "REBookReaderHostEnvironmentProviding.h"

namespace REBookReaderModuleHostDetail {
constexpr OsViewAutoresizing pinnedToEdges = OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight;

// Pins the view to all four edges of its container. The host's view is laid
// out by frames (the shell moves it around by frame), so the pinning is a
// frame that follows the container's bounds.
void pin(OsView& container, OsView& view)
{
    view.setFrame(container.bounds());
    view.setAutoresizingMask(pinnedToEdges);
}

void addPinnedSubview(OsView& container, std::shared_ptr<OsView> const& view)
{
    pin(container, *view);
    container.addSubview(view);
}
}

std::shared_ptr<REBookReaderModuleHost> REBookReaderModuleHost::create(std::shared_ptr<BookReaderHostEnvironment> hostEnvironmentProvider,
    REBookDescription book, REBookReaderModuleFactory moduleFactory)
{
    std::shared_ptr<REBookReaderModuleHost> host(
        new REBookReaderModuleHost(std::move(hostEnvironmentProvider), std::move(book), std::move(moduleFactory)));
    host->subscribe();
    return host;
}

REBookReaderModuleHost::REBookReaderModuleHost(std::shared_ptr<BookReaderHostEnvironment> hostEnvironmentProvider, REBookDescription book,
    REBookReaderModuleFactory moduleFactory)
    : m_hostEnvironmentProvider(std::move(hostEnvironmentProvider))
    , m_book(std::move(book))
    , m_moduleFactory(std::move(moduleFactory))
{
}

REBookReaderModuleHost::~REBookReaderModuleHost() = default;

void REBookReaderModuleHost::subscribe()
{
    auto center = OsNotificationCenter::defaultCenter();
    std::weak_ptr<REBookReaderModuleHost> weakSelf = sharedAs<REBookReaderModuleHost>();
    m_subscribers.emplace_back(center,
        center->addObserverForName(OsApplicationWillEnterForegroundNotification, nullptr, nullptr, [weakSelf](OsNotification const&) {
            if (auto self = weakSelf.lock())
                self->applicationWillEnterForeground();
        }));
    m_subscribers.emplace_back(center,
        center->addObserverForName(OsApplicationDidEnterBackgroundNotification, nullptr, nullptr, [weakSelf](OsNotification const&) {
            if (auto self = weakSelf.lock())
                self->applicationDidEnterBackground();
        }));
    DebugOptions::registerOptions();
}

std::optional<OsURL> REBookReaderModuleHost::assetViewControllerURL() const
{
    if (m_book.bookPath.empty())
        return std::nullopt;
    return OsURL::fileURL(m_book.bookPath, true);
}

void REBookReaderModuleHost::logEarlyCall() const
{
    m_log.error("API called unexpectedly before Book Reader Module intialization");
}

void REBookReaderModuleHost::loadView()
{
    setView(OsView::create(OsDevice::screenBounds()));
    view()->setAccessibilityIdentifier("REBookReaderModuleHost");
}

void REBookReaderModuleHost::viewWillAppear(bool animated)
{
    buildModuleIfNeeded();
    OsViewController::viewWillAppear(animated);
}

void REBookReaderModuleHost::assetViewControllerWillAddView()
{
    buildModuleIfNeeded();
}

void REBookReaderModuleHost::buildModuleIfNeeded()
{
    if (m_readerModuleViewController || !m_moduleFactory)
        return;
    m_readerModuleViewController = m_moduleFactory(*this);
    if (!m_readerModuleViewController)
        return;
    auto module = m_readerModuleViewController;
    std::weak_ptr<REBookReaderModuleHost> weakSelf = sharedAs<REBookReaderModuleHost>();
    m_intaroInfoChangeObserver = module->intaroInfoPublisher().sink([weakSelf](std::optional<HXIntaroAssetViewControllerInfo> const& info) {
        if (auto self = weakSelf.lock())
            self->setIntaroInfo(info.value_or(HXIntaroAssetViewControllerInfo {}));
    });
    auto moduleView = module->view();
    if (!moduleView)
        return;
    addChildViewController(module);
    module->didMoveToParentViewController(sharedAs<OsViewController>());
    view()->addSubview(moduleView);
    m_moduleViewPinned = true;
    REBookReaderModuleHostDetail::pin(*view(), *moduleView);
    module->setAssetViewControllerDelegate(assetViewControllerDelegate());
    module->setContentOpenAnimator(m_contentOpenAnimator);
    auto calls = std::move(m_methodCalls);
    m_methodCalls.clear();
    for (auto const& call : calls)
        replay(call);
}

void REBookReaderModuleHost::replay(MethodCapture const& call)
{
    auto& module = *m_readerModuleViewController;
    std::visit(
        [&module](auto const& recorded) {
            using T = std::decay_t<decltype(recorded)>;
            if constexpr (std::is_same_v<T, Open>)
                module.open(recorded.animated);
            else if constexpr (std::is_same_v<T, OpenToLocation>)
                module.openToLocation(recorded.location, recorded.animated);
            else if constexpr (std::is_same_v<T, JumpToBeginning>)
                module.jumpToBeginningAnimated(recorded.animated);
            else if constexpr (std::is_same_v<T, SetAssetIsPreordered>)
                module.setAssetIsPreordered(recorded.preordered);
            else if constexpr (std::is_same_v<T, WillOpen>)
                module.assetViewControllerWillOpen(recorded.animated);
            else if constexpr (std::is_same_v<T, UpdateToolbars>)
                module.assetViewControllerUpdateToolbars();
            else if constexpr (std::is_same_v<T, UpdateCloseStateType>)
                module.assetViewControllerUpdateCloseStateTypeIfNeeded();
            else if constexpr (std::is_same_v<T, UpdateToolbarsForOpenAnimation>)
                module.assetViewControllerUpdateToolbarsForOpenAnimation();
            else
                module.assetViewControllerUpdateToolbarsAfterOpenAnimation();
        },
        call);
}

void REBookReaderModuleHost::open(bool animated)
{
    if (!m_readerModuleViewController)
        return m_methodCalls.push_back(Open { animated });
    m_readerModuleViewController->open(animated);
}

void REBookReaderModuleHost::openToLocation(std::shared_ptr<RDLocation> location, bool animated)
{
    if (!m_readerModuleViewController)
        return m_methodCalls.push_back(OpenToLocation { std::move(location), animated });
    m_readerModuleViewController->openToLocation(location, animated);
}

void REBookReaderModuleHost::jumpToBeginningAnimated(bool animated)
{
    if (!m_readerModuleViewController)
        return m_methodCalls.push_back(JumpToBeginning { animated });
    m_readerModuleViewController->jumpToBeginningAnimated(animated);
}

void REBookReaderModuleHost::setAssetIsPreordered(std::optional<int64_t> preordered)
{
    if (!m_readerModuleViewController)
        return m_methodCalls.push_back(SetAssetIsPreordered { preordered });
    m_readerModuleViewController->setAssetIsPreordered(preordered);
}

void REBookReaderModuleHost::assetViewControllerWillOpen(bool animated)
{
    if (!m_readerModuleViewController)
        return m_methodCalls.push_back(WillOpen { animated });
    m_readerModuleViewController->assetViewControllerWillOpen(animated);
}

void REBookReaderModuleHost::assetViewControllerUpdateToolbars()
{
    if (!m_readerModuleViewController)
        return m_methodCalls.push_back(UpdateToolbars {});
    m_readerModuleViewController->assetViewControllerUpdateToolbars();
}

void REBookReaderModuleHost::assetViewControllerUpdateCloseStateTypeIfNeeded()
{
    if (!m_readerModuleViewController)
        return m_methodCalls.push_back(UpdateCloseStateType {});
    m_readerModuleViewController->assetViewControllerUpdateCloseStateTypeIfNeeded();
}

void REBookReaderModuleHost::assetViewControllerUpdateToolbarsForOpenAnimation()
{
    if (!m_readerModuleViewController)
        return m_methodCalls.push_back(UpdateToolbarsForOpenAnimation {});
    m_readerModuleViewController->assetViewControllerUpdateToolbarsForOpenAnimation();
}

void REBookReaderModuleHost::assetViewControllerUpdateToolbarsAfterOpenAnimation()
{
    if (!m_readerModuleViewController)
        return m_methodCalls.push_back(UpdateToolbarsAfterOpenAnimation {});
    m_readerModuleViewController->assetViewControllerUpdateToolbarsAfterOpenAnimation();
}

void REBookReaderModuleHost::saveStateClosingSuspending(bool closing, bool suspending)
{
    if (!m_readerModuleViewController)
        return logEarlyCall();
    m_readerModuleViewController->saveStateClosingSuspending(closing, suspending);
}

void REBookReaderModuleHost::requestClose(bool animated)
{
    if (!m_readerModuleViewController)
        return logEarlyCall();
    m_readerModuleViewController->requestClose(animated);
}

void REBookReaderModuleHost::didPurchaseWithProductProfile(PLUserPublishingProductProfile const& profile, std::function<void(bool)> completion)
{
    if (!m_readerModuleViewController) {
        logEarlyCall();
        if (completion)
            completion(false);
        return;
    }
    m_readerModuleViewController->didPurchaseWithProductProfile(profile, std::move(completion));
}

void REBookReaderModuleHost::assetViewControllerPrepareForReload()
{
    if (!m_readerModuleViewController)
        return logEarlyCall();
    m_readerModuleViewController->assetViewControllerPrepareForReload();
}

void REBookReaderModuleHost::assetViewControllerWillEnterForeground()
{
    if (!m_readerModuleViewController)
        return logEarlyCall();
    m_readerModuleViewController->assetViewControllerWillEnterForeground();
}

void REBookReaderModuleHost::assetViewControllerDidEnterBackground()
{
    if (!m_readerModuleViewController)
        return logEarlyCall();
    m_readerModuleViewController->assetViewControllerDidEnterBackground();
}

void REBookReaderModuleHost::assetViewControllerDidOpenAnimated(bool animated)
{
    if (!m_readerModuleViewController)
        return logEarlyCall();
    m_readerModuleViewController->assetViewControllerDidOpenAnimated(animated);
}

void REBookReaderModuleHost::assetViewControllerDidCloseAnimated(bool animated)
{
    if (!m_readerModuleViewController)
        return logEarlyCall();
    m_readerModuleViewController->assetViewControllerDidCloseAnimated(animated);
}

void REBookReaderModuleHost::setBuyButtonProgress(double progress)
{
    if (!m_readerModuleViewController)
        return logEarlyCall();
    m_readerModuleViewController->setBuyButtonProgress(progress);
}

void REBookReaderModuleHost::close()
{
    if (m_readerModuleViewController)
        m_readerModuleViewController->close();
}

void REBookReaderModuleHost::saveStateClosing(bool closing)
{
    if (m_readerModuleViewController)
        m_readerModuleViewController->saveStateClosing(closing);
}

void REBookReaderModuleHost::setUpSellData(std::optional<OsValue> data)
{
    if (m_readerModuleViewController)
        m_readerModuleViewController->setUpSellData(std::move(data));
}

std::optional<OsValue> REBookReaderModuleHost::upSellData() const
{
    return m_readerModuleViewController ? m_readerModuleViewController->upSellData() : std::nullopt;
}

void REBookReaderModuleHost::forceRepagination()
{
    if (m_readerModuleViewController)
        m_readerModuleViewController->forceRepagination();
}

void REBookReaderModuleHost::setFinishedForAssetID(std::string const& assetID)
{
    if (m_readerModuleViewController)
        m_readerModuleViewController->setFinishedForAssetID(assetID);
}

void REBookReaderModuleHost::setAssetViewControllerDelegate(std::weak_ptr<PLAssetViewControllerDelegate> delegate)
{
    PLAssetViewController::setAssetViewControllerDelegate(delegate);
    if (m_readerModuleViewController)
        m_readerModuleViewController->setAssetViewControllerDelegate(delegate);
}

void REBookReaderModuleHost::setContentOpenAnimator(std::shared_ptr<PLAssetOpenAnimating> animator)
{
    // The module keeps the animator it was built with.
    m_contentOpenAnimator = std::move(animator);
}

void REBookReaderModuleHost::setBookPositionProcessor(std::shared_ptr<HXBookPositionProcessing> processor)
{
    m_bookPositionProcessor = processor;
    if (m_readerModuleViewController)
        m_readerModuleViewController->setBookPositionProcessor(std::move(processor));
}

void REBookReaderModuleHost::setIntaroInfo(HXIntaroAssetViewControllerInfo info)
{
    m_intaroInfo = std::move(info);
    HXIntaroAssetViewControllerNotifyInfoChanged(sharedAs<OsObject>());
}

int64_t REBookReaderModuleHost::pageCountIncludingUpsell() const
{
    if (!m_readerModuleViewController)
        return 1;
    return m_readerModuleViewController->pageCountIncludingUpsell().value_or(0);
}

std::shared_ptr<OsView> REBookReaderModuleHost::transitionContentView()
{
    return m_readerModuleViewController ? m_readerModuleViewController->view() : view();
}

bool REBookReaderModuleHost::prefersStatusBarHiddenDuringTransition() const
{
    if (m_readerModuleViewController)
        return m_readerModuleViewController->prefersStatusBarHidden();
    return !OsUserDefaults::standardUserDefaults()->boolForKey("RDReaderShowStatusBar");
}

std::shared_ptr<OsResponder> REBookReaderModuleHost::targetForActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender)
{
    // The module's own chain climbs back through this host: that second
    // question gets the host's ordinary answer.
    if (m_readerModuleViewController && !m_askingModuleForTarget) {
        m_askingModuleForTarget = true;
        auto target = m_readerModuleViewController->targetForActionWithSender(action, sender);
        m_askingModuleForTarget = false;
        return target;
    }
    return OsViewController::targetForActionWithSender(action, sender);
}

OsInterfaceOrientationMask REBookReaderModuleHost::supportedInterfaceOrientations() const
{
    return m_readerModuleViewController ? m_readerModuleViewController->supportedInterfaceOrientations() : OsInterfaceOrientationMaskAll;
}

void REBookReaderModuleHost::applicationDidEnterBackground()
{
    auto moduleView = m_readerModuleViewController ? m_readerModuleViewController->viewIfLoaded() : nullptr;
    if (!moduleView)
        return;
    m_snapshotView = moduleView->snapshotViewAfterScreenUpdates(false);
    if (m_snapshotView) {
        REBookReaderModuleHostDetail::addPinnedSubview(*view(), m_snapshotView);
        m_blurView = OsView::create();
        m_blurView->layer()->setBackdropMaterial(OsMaterial::forStyle(OsBlurEffectStyle::SystemUltraThinMaterial));
    }
    // Frozen at its present size: the host's size changes no longer reach it.
    m_fixedSize = moduleView->frame().size;
    moduleView->setAutoresizingMask(OsViewAutoresizingNone);
    m_moduleViewPinned = false;
}

void REBookReaderModuleHost::applicationWillEnterForeground()
{
    m_fixedSize.reset();
    if (auto moduleView = m_readerModuleViewController ? m_readerModuleViewController->viewIfLoaded() : nullptr) {
        REBookReaderModuleHostDetail::pin(*view(), *moduleView);
        m_moduleViewPinned = true;
    }
    if (m_snapshotView)
        m_snapshotView->removeFromSuperview();
    if (m_blurView)
        m_blurView->removeFromSuperview();
    m_snapshotView.reset();
    m_blurView.reset();
}

void REBookReaderModuleHost::viewWillTransitionToSizeWithTransitionCoordinator(OsSize size,
    std::shared_ptr<OsViewControllerTransitionCoordinator> const& coordinator)
{
    OsViewController::viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    if (!m_readerModuleViewController)
        return;
    m_readerModuleViewController->viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    auto moduleView = m_readerModuleViewController->viewIfLoaded();
    if (!moduleView || !m_blurView)
        return;
    auto current = moduleView->frame().size;
    bool inHost = m_blurView->superview() == view();
    if (current.width == size.width && current.height == size.height) {
        if (inHost)
            m_blurView->removeFromSuperview();
    } else if (!inHost) {
        REBookReaderModuleHostDetail::addPinnedSubview(*view(), m_blurView);
    }
}
