#include "RDMinifiedFlowController.h"

#include "BEFeatures.h"
#include "HXAssertionReporting.h"
#include "PLAssetSnapshottingViewController.h"
#include "PLAssetViewController.h"
#include "RDAssetPresentingViewController.h"
#include "RDBookPresentingOptions.h"
#include "RDCurrentBookProvider.h"
#include "RDLibrary.h"
#include "RDRecentBooksProvider.h"
#include "RDSnapshotManager.h"
#include "RDSceneUtilities.h"

#include "OsApplication.h"
#include "OsDispatch.h"
#include "OsDevice.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsViewControllerTransitionCoordinator.h"
#include "OsWindow.h"

#include <algorithm>
#include <cmath>

namespace RDMinifiedFlowControllerDetail {
OsLog const& currentBookLog()
{
    static OsLog const log("com.kestrane.Folira", "CurrentBook");
    return log;
}

// The hidden container that keeps the current book's reader loaded.
class RDMinifiedSnapshotViewController : public OsViewController {
public:
    static std::shared_ptr<RDMinifiedSnapshotViewController> create()
    {
        return std::shared_ptr<RDMinifiedSnapshotViewController>(new RDMinifiedSnapshotViewController);
    }
    std::string className() const override { return "RDMinifiedSnapshotViewController"; }

    bool isHosting() const { return true; }
    // Size changes reach the hidden readers, not the platform's own handling.
    void viewWillTransitionToSizeWithTransitionCoordinator(OsSize size,
        std::shared_ptr<OsViewControllerTransitionCoordinator> const& coordinator) override
    {
        for (auto const& child : childViewControllers())
            child->viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    }

private:
    RDMinifiedSnapshotViewController() = default;
};

std::string idOf(RDMinifiedAssetPresenterRef const& presenter)
{
    return presenter ? presenter->minifiedAssetPresenterAssetID() : std::string();
}

void callCompletion(std::function<void()> const& completion)
{
    if (completion)
        completion();
}
}

using namespace RDMinifiedFlowControllerDetail;

std::shared_ptr<RDMinifiedFlowController> RDMinifiedFlowController::create()
{
    auto controller = std::shared_ptr<RDMinifiedFlowController>(new RDMinifiedFlowController);
    controller->m_presentersChanges = OsPassthroughSubject<OsVoid>::create();
    controller->m_minibarContainerView = OsView::create(OsRect(0, 0, 100, 0));
    controller->m_minibarContainerView->setClipsToBounds(true);
    controller->m_snapshotContainerViewController = RDMinifiedSnapshotViewController::create();
    controller->m_snapshotContainerViewController->view()->setHidden(true);
    controller->m_isRTL = OsDevice::layoutDirection() == OsUserInterfaceLayoutDirection::RightToLeft;
    controller->m_shouldIgnoreCurrentBookNotifications = true;
    controller->m_currentBookProvider = RDCurrentBookProvider::init();
    auto center = OsNotificationCenter::defaultCenter();
    center->addObserver(controller, &RDMinifiedFlowController::recentBooksProviderChanged, RDRecentBooksProviderDidChangeNotification);
    center->addObserver(controller, &RDMinifiedFlowController::currentBooksProviderChanged, RDCurrentBooksProviderDidChangeNotification);
    controller->m_environmentMonitor = RDBookSnapshotEnvironmentMonitor::init();
    controller->m_environmentMonitor->setDelegate(controller->weakAs<RDMinifiedFlowController>());
    MWUIAssetSnapshotProviderManager::setSnapshotProvider(controller->weakAs<RDMinifiedFlowController>());
    return controller;
}

RDMinifiedFlowController::~RDMinifiedFlowController() = default;

std::shared_ptr<RDSnapshotManager> RDMinifiedFlowController::snapshotManager()
{
    if (!m_snapshotManager)
        m_snapshotManager = RDSnapshotManager::init();
    return m_snapshotManager;
}

std::shared_ptr<RDLibraryAssetProvider> RDMinifiedFlowController::libraryAssetProvider() const
{
    if (m_libraryAssetProvider)
        return m_libraryAssetProvider;
    return RDLibrary::defaultLibrary();
}

bool RDMinifiedFlowController::multiWindowEnabled() const
{
    return m_multiWindowEnabled ? m_multiWindowEnabled() : RDSceneUtilities::hasMultiWindowEnabled();
}

// Presenter set -----------------------------------------------------------------

void RDMinifiedFlowController::changePresenters(std::function<void(std::vector<RDMinifiedAssetPresenterRef>&)> const& edit)
{
    auto copy = m_presenters.value_or(std::vector<RDMinifiedAssetPresenterRef> {});
    edit(copy);
    if (copy.empty())
        m_presenters.reset();
    else
        m_presenters = std::move(copy);
    if (m_changeDepth == 0)
        m_presentersChanges->send();
    else
        m_changePending = true;
}

void RDMinifiedFlowController::beginPresentersChange()
{
    ++m_changeDepth;
}

void RDMinifiedFlowController::endPresentersChange()
{
    if (--m_changeDepth == 0 && std::exchange(m_changePending, false))
        m_presentersChanges->send();
}

bool RDMinifiedFlowController::holdsPresenterWithAssetID(std::string const& assetID) const
{
    if (!m_presenters)
        return false;
    return std::ranges::any_of(*m_presenters, [&](auto const& presenter) { return idOf(presenter) == assetID; });
}

void RDMinifiedFlowController::removePresenter(RDMinifiedAssetPresenterRef const& presenter, char const* method)
{
    changePresenters([&](auto& presenters) { std::erase(presenters, presenter); });
    currentBookLog().notice("{}: Removing minified asset presenter {}", OsPublic(method), OsPrivate(idOf(presenter)));
}

void RDMinifiedFlowController::addPresenter(RDMinifiedAssetPresenterRef const& presenter, char const* method)
{
    changePresenters([&](auto& presenters) {
        if (std::ranges::find(presenters, presenter) == presenters.end())
            presenters.push_back(presenter);
    });
    currentBookLog().notice("{}: Adding minified asset presenter {}", OsPublic(method), OsPrivate(idOf(presenter)));
}

void RDMinifiedFlowController::postPresentersUpdated()
{
    OsNotificationCenter::defaultCenter()->postNotificationName(RDMnifiedPresentersUpdatedNotification, sharedAs<OsObject>(), {});
}

void RDMinifiedFlowController::detachMinibar(RDMinifiedAssetPresenterRef const& presenter)
{
    auto minibar = presenter ? presenter->minifiedAssetPresenterMinibar() : nullptr;
    if (!minibar)
        return;
    minibar->willMoveToParentViewController(nullptr);
    if (minibar->isViewLoaded())
        minibar->view()->removeFromSuperview();
    minibar->removeFromParentViewController();
}

void RDMinifiedFlowController::adoptMinibar(RDMinifiedAssetPresenterRef const& presenter)
{
    auto minibar = presenter->minifiedAssetPresenterMinibar();
    if (!minibar)
        return;
    auto delegate = m_delegate.lock();
    auto containing = delegate ? delegate->minifiedFlowControllerMinibarContainingViewController() : nullptr;
    if (containing)
        containing->addChildViewController(minibar);
    minibar->view()->setAutoresizingMask(0);
    m_minibarContainerView->addSubview(minibar->view());
    if (containing)
        minibar->didMoveToParentViewController(containing);
}

// Look-ups -------------------------------------------------------------------------

void RDMinifiedFlowController::minifiedPresenterAssetPresenterForAssetIdentifier(std::string const& assetID, OsDictionary const& options,
    PresenterCompletion completion)
{
    if (m_audioBookAssetPresenter && idOf(m_audioBookAssetPresenter) == assetID)
        return completion(m_audioBookAssetPresenter);
    if (m_currentBookAssetPresenter && idOf(m_currentBookAssetPresenter) == assetID)
        return completion(m_currentBookAssetPresenter);
    auto provider = libraryAssetProvider();
    // A file opened in place gets no minified presenter.
    if (!provider || RDBookPresentingOptionBool(options, RDBookPresentingOpenInPlace))
        return completion(nullptr);
    auto asset = provider->libraryAssetOnMainQueueWithAssetID(assetID);
    if (!asset || !m_factory.presenterWithLibraryAsset)
        return completion(nullptr);
    m_factory.presenterWithLibraryAsset(*asset, options, sharedAs<RDMinifiedFlowController>(), std::move(completion));
}

void RDMinifiedFlowController::minifiedPresenterAssetPresenterForStoreAsset(OsDictionary const& storeAsset, OsDictionary const& options,
    PresenterCompletion completion)
{
    auto const* identifier = storeAsset.find("id");
    std::string key = identifier && identifier->isString() ? identifier->stringValue() : std::string();
    if (!key.empty() && m_audioBookAssetPresenter && idOf(m_audioBookAssetPresenter) == key)
        return completion(m_audioBookAssetPresenter);
    if (!key.empty() && m_currentBookAssetPresenter && idOf(m_currentBookAssetPresenter) == key)
        return completion(m_currentBookAssetPresenter);
    if (!m_factory.presenterWithStoreAsset)
        return completion(nullptr);
    m_factory.presenterWithStoreAsset(storeAsset, options, sharedAs<RDMinifiedFlowController>(), std::move(completion));
}

RDMinifiedAssetPresenterRef RDMinifiedFlowController::minifiedPresenterAssetCurrentPresenterForAssetID(std::string const& assetID) const
{
    if (m_audioBookAssetPresenter && idOf(m_audioBookAssetPresenter) == assetID)
        return m_audioBookAssetPresenter;
    if (m_currentBookAssetPresenter && idOf(m_currentBookAssetPresenter) == assetID)
        return m_currentBookAssetPresenter;
    return nullptr;
}

std::vector<RDMinifiedAssetPresenterRef> RDMinifiedFlowController::minifiedPresenterAssetCurrentPresentersForAssetIDs(
    std::set<std::string> const& assetIDs) const
{
    std::vector<RDMinifiedAssetPresenterRef> found;
    for (auto const& presenter : minifiedPresenterAssetCurrentPresenters()) {
        if (assetIDs.contains(idOf(presenter)))
            found.push_back(presenter);
    }
    return found;
}

std::vector<RDMinifiedAssetPresenterRef> RDMinifiedFlowController::minifiedPresenterAssetCurrentPresenters() const
{
    std::vector<RDMinifiedAssetPresenterRef> presenters;
    if (m_audioBookAssetPresenter)
        presenters.push_back(m_audioBookAssetPresenter);
    if (m_currentBookAssetPresenter && m_currentBookAssetPresenter != m_audioBookAssetPresenter)
        presenters.push_back(m_currentBookAssetPresenter);
    return presenters;
}

bool RDMinifiedFlowController::presenterIsAudiobookPreview(RDMinifiedAssetPresenterRef const& presenter) const
{
    return presenter && presenter->minifiedAssetPresenterIsStoreAssetPresenter();
}

// Opening -----------------------------------------------------------------------------

void RDMinifiedFlowController::minifiedPresenterPrepareToOpen(RDMinifiedAssetPresenterRef const& presenter, bool animated,
    std::function<void()> completion)
{
    HX_CHECK_MAIN_THREAD();
    RDMinifiedAssetPresenterRef firstBook;
    for (auto const& held : m_presenters.value_or(std::vector<RDMinifiedAssetPresenterRef> {})) {
        if (!held->minifiedAssetPresenterIsAudiobook()) {
            firstBook = held;
            break;
        }
    }
    auto audiobook = m_audioBookAssetPresenter;
    bool isAudiobook = presenter && presenter->minifiedAssetPresenterIsAudiobook();
    if (presenterIsAudiobookPreview(presenter) && audiobook && isAudiobook) {
        if (idOf(audiobook) == idOf(presenter)) {
            if (audiobook->respondsToMinifiedAssetPresenterTogglePlayback())
                audiobook->minifiedAssetPresenterTogglePlayback();
        } else if (audiobook != presenter) {
            audiobook->minifiedAssetPresenterPausePlayback();
        }
        return callCompletion(completion);
    }
    if (audiobook && audiobook != presenter && isAudiobook && !BEFeatures::vosAudiobookPreviewsInNowPlayingEnabled())
        return closeMinifiedPresenter(audiobook, animated, std::move(completion));
    if (firstBook && presenter && idOf(firstBook) == idOf(presenter) && !firstBook->minifiedAssetPresenterCanStayOpenInBackground() && !isAudiobook) {
        if (holdsPresenterWithAssetID(idOf(presenter)))
            return removePresentersViewControllerFromSnapshotContainer(presenter, std::move(completion));
        return closeMinifiedPresenter(m_currentBookAssetPresenter, animated, std::move(completion));
    }
    callCompletion(completion);
}

void RDMinifiedFlowController::minifiedPresenterAddPresenter(RDMinifiedAssetPresenterRef const& presenter)
{
    HX_CHECK_MAIN_THREAD();
    constexpr char const* method = "-[RDMinifiedFlowController minifiedPresenterAddPresenter:]";
    auto audiobook = m_audioBookAssetPresenter;
    auto current = m_currentBookAssetPresenter;
    bool isAudiobook = presenter && presenter->minifiedAssetPresenterIsAudiobook();
    bool legacy = legacyMinibarBehavior();

    if (isAudiobook && presenter != audiobook) {
        beginPresentersChange();
        if (current == audiobook)
            m_currentBookAssetPresenter = nullptr;
        m_audioBookAssetPresenter = presenter;
        if (audiobook) {
            removePresenter(audiobook, method);
            audiobook->minifiedAssetPresenterWillCloseAssetMinified();
            if (legacy)
                detachMinibar(audiobook);
            audiobook->minifiedAssetPresenterDidCloseAssetMinified();
        }
        if (auto still = m_currentBookAssetPresenter; still && !still->minifiedAssetPresenterCanStayOpenInBackground()) {
            removePresenter(still, method);
            still->minifiedAssetPresenterWillCloseAssetMinified();
            detachMinibar(still);
            still->minifiedAssetPresenterDidCloseAssetMinified();
        }
        m_currentBookAssetPresenter = presenter;
        m_minibarContainerView->setHidden(false);
        addPresenter(presenter, method);
        presenter->minifiedAssetPresenterWillOpenAssetMinified();
        if (auto minibar = presenter->minifiedAssetPresenterMinibar()) {
            if (BEFeatures::vosAudiobookPreviewsInNowPlayingEnabled()) {
                if (auto delegate = m_delegate.lock())
                    delegate->minifiedFlowControllerDockMiniPlayer(minibar);
            } else {
                adoptMinibar(presenter);
            }
        }
        if (auto toolbar = presenter->minifiedAssetPresenterToolbar()) {
            if (auto delegate = m_delegate.lock())
                delegate->minifiedFlowControllerDock(toolbar);
        } else if (presenter->minifiedAssetPresenterShouldAnimateOpenClose()) {
            setMinibarVisible(true, true, {});
        } else {
            layoutPresenterMinibar(presenter);
        }
        presenter->minifiedAssetPresenterDidOpenAssetMinified();
        endPresentersChange();
        postPresentersUpdated();
        return;
    }

    if ((presenter && current && idOf(presenter) == idOf(current)) || isAudiobook)
        return;
    beginPresentersChange();
    m_changePending = true;
    if (current && !current->minifiedAssetPresenterCanStayOpenInBackground()) {
        if (current == audiobook)
            currentBookLog().notice("{}: Keeping minified audio book asset presenter {}", OsPublic(method), OsPrivate(idOf(current)));
        else
            removePresenter(current, method);
        current->minifiedAssetPresenterWillCloseAssetMinified();
        detachMinibar(current);
        current->minifiedAssetPresenterDidCloseAssetMinified();
        removePresentersViewControllerFromSnapshotContainer(current, {});
    }
    m_currentBookAssetPresenter = presenter;
    if (presenter) {
        addPresenter(presenter, method);
        presenter->minifiedAssetPresenterWillOpenAssetMinified();
        adoptMinibar(presenter);
        layoutPresenterMinibar(presenter);
        presenter->minifiedAssetPresenterDidOpenAssetMinified();
    }
    endPresentersChange();
    postPresentersUpdated();
}

void RDMinifiedFlowController::minifiedPresenterOpenMinified(RDMinifiedAssetPresenterRef const& presenter)
{
    m_minibarVisible = !(presenter && presenter->minifiedAssetPresenterShouldAnimateOpenClose());
    minifiedPresenterAddPresenter(presenter);
}

// Closing ------------------------------------------------------------------------------

void RDMinifiedFlowController::minifiedPresenterClose(RDMinifiedAssetPresenterRef const& presenter, std::function<void()> completion)
{
    closeMinifiedPresenter(presenter, true, std::move(completion));
}

void RDMinifiedFlowController::minifiedPresenterCloseWithError(RDMinifiedAssetPresenterRef const& presenter, std::optional<OsError> const&, bool)
{
    closeMinifiedPresenter(presenter, true, {});
}

void RDMinifiedFlowController::minifiedPresenterPause(RDMinifiedAssetPresenterRef const&)
{
    if (m_audioBookAssetPresenter)
        m_audioBookAssetPresenter->minifiedAssetPresenterPausePlayback();
}

void RDMinifiedFlowController::minifiedPresenterOpenStorePageForStoreID(RDMinifiedAssetPresenterRef const&, std::string const& storeID,
    std::shared_ptr<OsViewController> const& from)
{
    if (auto delegate = m_delegate.lock())
        delegate->minifiedFlowControllerRequestShowStoreForStoreID(storeID, from);
}

void RDMinifiedFlowController::closeMinifiedPresenter(RDMinifiedAssetPresenterRef const& presenter, bool animated, std::function<void()> completion)
{
    HX_CHECK_MAIN_THREAD();
    constexpr char const* method = "-[RDMinifiedFlowController _closeMinifiedPresenter:animated:completion:]";
    if (!presenter)
        return callCompletion(completion);
    auto weak = weakAs<RDMinifiedFlowController>();
    bool legacy = legacyMinibarBehavior();
    auto cleanUp = [weak, presenter, legacy, completion] {
        auto self = weak.lock();
        presenter->minifiedAssetPresenterWillCloseAssetMinified();
        if (self && legacy) {
            self->detachMinibar(presenter);
            self->m_minibarContainerView->setHidden(!self->m_minibarVisible);
        }
        presenter->minifiedAssetPresenterDidCloseAssetMinified();
        if (!self)
            return callCompletion(completion);
        self->removePresentersViewControllerFromSnapshotContainer(presenter, completion);
    };

    if (m_audioBookAssetPresenter && idOf(m_audioBookAssetPresenter) == idOf(presenter)
        && (presenter == m_audioBookAssetPresenter || presenterIsAudiobookPreview(presenter))) {
        if (presenter->minifiedAssetPresenterToolbar()) {
            hideToolbarAnimated(false, completion);
        } else if (BEFeatures::vosAudiobookPreviewsInNowPlayingEnabled()) {
            if (auto delegate = m_delegate.lock())
                delegate->minifiedFlowControllerUndockMiniPlayer();
            callCompletion(completion);
        } else {
            setMinibarVisible(false, animated, cleanUp);
        }
        m_audioBookAssetPresenter = nullptr;
        if (m_currentBookAssetPresenter == presenter)
            m_currentBookAssetPresenter = nullptr;
        removePresenter(presenter, method);
        postPresentersUpdated();
        return;
    }
    if (m_currentBookAssetPresenter && idOf(m_currentBookAssetPresenter) == idOf(presenter)) {
        m_currentBookAssetPresenter = nullptr;
        if (presenter != m_audioBookAssetPresenter)
            removePresenter(presenter, method);
        cleanUp();
        postPresentersUpdated();
        return;
    }
    notifyToolbars();
    cleanUp();
}

// Full-screen opens and closes ------------------------------------------------------------

void RDMinifiedFlowController::minifiedPresenterDidOpenAssetID(std::string const& assetID)
{
    if (m_audioBookAssetPresenter && idOf(m_audioBookAssetPresenter) == assetID) {
        m_audioBookAssetPresenter->minifiedAssetPresenterDidOpenAssetFully();
        setMinibarVisible(false, true, {});
    } else if (m_currentBookAssetPresenter && idOf(m_currentBookAssetPresenter) == assetID) {
        m_currentBookAssetPresenter->minifiedAssetPresenterDidOpenAssetFully();
    }
}

void RDMinifiedFlowController::minifiedPresenterDidCloseAssetID(std::string const& assetID, bool finishedConsuming)
{
    constexpr char const* method = "-[RDMinifiedFlowController minifiedPresenterDidCloseAssetID:finishedConsuming:]";
    if (m_removingHostedVC)
        return;
    if (m_audioBookAssetPresenter && idOf(m_audioBookAssetPresenter) == assetID) {
        m_audioBookAssetPresenter->minifiedAssetPresenterDidCloseAssetFully();
        if (!finishedConsuming)
            setMinibarVisible(true, true, {});
    }
    if (m_currentBookAssetPresenter && idOf(m_currentBookAssetPresenter) == assetID) {
        std::string last;
        if (m_audioBookAssetPresenter == m_currentBookAssetPresenter) {
            last = RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID().value_or(std::string());
        } else {
            last = RDAssetPresentingViewController::lastKnownSuccessfullyOpenedSpreadID();
            if (last.empty()) {
                last = RDAssetPresentingViewController::lastKnownOpenedSpreadID();
                currentBookLog().info("Last opened current books was not successful, Has it been opened recently?: {}", OsPublic(!last.empty() ? 1 : 0));
            }
        }
        if (assetID == last && !multiWindowEnabled()) {
            currentBookLog().info("Closing current books presented VC. Keeping minified.");
            addPresenterViewControllerToSnapshotContainer(m_currentBookAssetPresenter, false, {});
            m_currentBookAssetPresenter->minifiedAssetPresenterDidCloseAssetFully();
            m_environmentMonitor->currentBookDidChangeToAssetID(assetID);
            return;
        }
        currentBookLog().info("Closing non-current book presented VC. Show previous current book {}.", OsPrivate(last));
        auto old = std::exchange(m_currentBookAssetPresenter, nullptr);
        if (old != m_audioBookAssetPresenter)
            removePresenter(old, method);
        presenterOpenCurrentBookForSnapshottingWithAssetID(last);
        return;
    }
    if (m_currentBookAssetPresenter && !multiWindowEnabled())
        return;
    currentBookLog().info("Closing book but we have no current presenter. Removing presenter with matching assetID ({}).", OsPrivate(assetID));
    RDMinifiedAssetPresenterRef found;
    if (!(m_audioBookAssetPresenter && idOf(m_audioBookAssetPresenter) == assetID) && m_presenters) {
        for (auto const& presenter : *m_presenters) {
            if (idOf(presenter) == assetID) {
                found = presenter;
                break;
            }
        }
    }
    if (found)
        removePresenter(found, method);
    else
        currentBookLog().error("Failed to find presenter for assetID ({}).", OsPrivate(assetID));
}

void RDMinifiedFlowController::minifiedPresenterDidReloadAssetViewController(std::shared_ptr<PLAssetViewController> const& viewController)
{
    if (!viewController || !m_presenters)
        return;
    auto assetID = viewController->assetViewControllerAssetID();
    for (auto const& presenter : *m_presenters) {
        if (idOf(presenter) == assetID) {
            presenter->minifiedAssetPresenterDidReloadAssetViewController(viewController);
            return;
        }
    }
}

bool RDMinifiedFlowController::minifiedPresenterCanOpenPresenterOverCurrentPresenter(RDMinifiedAssetPresenterRef const& presenter,
    RDAssetPresenting const* current) const
{
    if (!presenter || !current)
        return false;
    auto provider = libraryAssetProvider();
    auto asset = provider ? provider->libraryAssetOnMainQueueWithAssetID(current->assetPresenterAssetID()) : std::nullopt;
    return presenter->minifiedAssetPresenterIsSupplementalContent() && asset && asset->isAudiobook();
}

// The hidden container ---------------------------------------------------------------------

void RDMinifiedFlowController::addPresenterViewControllerToSnapshotContainer(RDMinifiedAssetPresenterRef const& presenter,
    bool createAssetPresentingViewController, std::function<void()> completion)
{
    auto container = m_snapshotContainerViewController;
    if (!container->parentViewController()) {
        std::shared_ptr<OsViewController> root;
        if (m_snapshotHost)
            root = m_snapshotHost();
        else if (auto application = OsApplication::sharedApplication(); application && application->keyWindow())
            root = application->keyWindow()->rootViewController();
        if (root) {
            root->addChildViewController(container);
            container->view()->setFrame(root->view()->bounds());
            root->view()->addSubview(container->view());
            container->didMoveToParentViewController(root);
        }
    }
    if (!presenter)
        return callCompletion(completion);
    presenter->minifiedAssetPresenterAssetViewControllerFuture(
        [weak = weakAs<RDMinifiedFlowController>(), presenter, createAssetPresentingViewController, completion](
            std::shared_ptr<PLAssetViewController> reader) {
            auto self = weak.lock();
            if (!self)
                return callCompletion(completion);
            if (!reader)
                return self->closeMinifiedPresenter(self->m_currentBookAssetPresenter, false, completion);
            if (auto snapshotting = std::dynamic_pointer_cast<PLAssetSnapshottingViewController>(reader))
                snapshotting->setAssetSnapshotEnabled(true);
            currentBookLog().info("Adding VC to snapshot container: {}, createAssetPresentingVC = {}", OsPrivate(reader->assetViewControllerAssetID()),
                OsPublic(createAssetPresentingViewController ? 1 : 0));
            std::shared_ptr<OsViewController> hosted = reader->assetViewControllerViewController();
            if (createAssetPresentingViewController)
                hosted = RDAssetPresentingViewController::initWithAssetIdentifier(presenter->minifiedAssetPresenterAssetID(), reader,
                    presenter->minifiedAssetPresenterAssetHelper(), self->libraryAssetProvider().get());
            if (!hosted)
                return callCompletion(completion);
            auto container = self->m_snapshotContainerViewController;
            container->addChildViewController(hosted);
            hosted->view()->setFrame(container->view()->bounds());
            container->view()->addSubview(hosted->view());
            hosted->didMoveToParentViewController(container);
            callCompletion(completion);
        });
}

void RDMinifiedFlowController::removePresentersViewControllerFromSnapshotContainer(RDMinifiedAssetPresenterRef const& presenter,
    std::function<void()> completion)
{
    if (!presenter || presenter->minifiedControllerShouldUnloadAssetViewController())
        return callCompletion(completion);
    presenter->minifiedAssetPresenterAssetViewControllerFuture([weak = weakAs<RDMinifiedFlowController>(), completion](
                                                                   std::shared_ptr<PLAssetViewController> reader) {
        auto self = weak.lock();
        if (auto snapshotting = std::dynamic_pointer_cast<PLAssetSnapshottingViewController>(reader))
            snapshotting->setAssetSnapshotEnabled(false);
        auto readerView = reader ? reader->assetViewControllerViewController() : nullptr;
        if (!self || !readerView)
            return callCompletion(completion);
        auto container = self->m_snapshotContainerViewController;
        std::shared_ptr<OsViewController> hosted;
        if (readerView->parentViewController() == container) {
            hosted = readerView;
        } else {
            for (auto ancestor = readerView->parentViewController(); ancestor; ancestor = ancestor->parentViewController()) {
                if (std::dynamic_pointer_cast<RDAssetPresenting>(ancestor)) {
                    hosted = ancestor;
                    break;
                }
            }
        }
        if (hosted && hosted->parentViewController() == container) {
            self->m_removingHostedVC = true;
            currentBookLog().info("Removing presenter's VC from snapshoting Controller: {} (actually removing its asset presenting VC: {})",
                OsPrivate(reader->assetViewControllerAssetID()), OsPublic(hosted != readerView ? 1 : 0));
            hosted->willMoveToParentViewController(nullptr);
            hosted->view()->removeFromSuperview();
            hosted->removeFromParentViewController();
            self->m_removingHostedVC = false;
        }
        callCompletion(completion);
    });
}

// The mini bar ---------------------------------------------------------------------------------

bool RDMinifiedFlowController::legacyMinibarBehavior() const
{
    if (!m_audioBookAssetPresenter)
        return true;
    return !BEFeatures::vosAudiobookPreviewsInNowPlayingEnabled();
}

void RDMinifiedFlowController::notifyToolbars()
{
    if (!m_assetPresentersProvider)
        return;
    for (auto const& presenter : m_assetPresentersProvider())
        presenter->assetPresenterUpdateToolbars();
}

void RDMinifiedFlowController::layoutPresenterMinibar(RDMinifiedAssetPresenterRef const& presenter)
{
    layoutPresenterMinibar(presenter, m_minibarVisible, nullptr);
}

void RDMinifiedFlowController::layoutPresenterMinibar(RDMinifiedAssetPresenterRef const& presenter, bool visible,
    std::shared_ptr<OsViewController> const& target)
{
    if (!presenter || !legacyMinibarBehavior())
        return;
    presenter->minifiedAssetPresenterWillLayoutAssetMinified();
    auto delegate = m_delegate.lock();
    auto containing = delegate ? delegate->minifiedFlowControllerMinibarContainingViewController() : nullptr;
    bool compact = containing && containing->view()->traitCollection().horizontalSizeClass == OsUserInterfaceSizeClass::Compact;
    double guide = delegate ? delegate->minifiedFlowControllerMinibarBottomGuideWithViewController(target) : 0;
    auto superview = m_minibarContainerView->superview();
    OsRect outer = superview ? superview->bounds() : OsRect {};
    double height = presenter->minifiedAssetPresenterMinibarHeight();
    double maxWidth = presenter->minifiedAssetPresenterMinibarMaxWidth();
    double horizontalOffset = presenter->minifiedAssetPresenterMinibarFloatingHorizontalOffset();
    double verticalOffset = presenter->minifiedAssetPresenterMinibarFloatingVerticalOffset();
    double available = (compact || !containing ? outer.size.width : containing->view()->bounds().size.width) - 2 * horizontalOffset;
    double width = maxWidth == 0 ? available : std::min(available, maxWidth);
    double x = compact ? std::floor((outer.size.width - width) / 2) : (m_isRTL ? horizontalOffset : outer.size.width - width - horizontalOffset);
    double y = guide - height - verticalOffset;
    m_minibarContainerView->layer()->setCornerRadius(presenter->minifiedAssetPresenterMinibarCornerRadius());
    if (auto minibar = presenter->minifiedAssetPresenterMinibar())
        minibar->view()->setFrame(OsRect(0, 0, width, height));
    m_minibarContainerView->setFrame(OsRect(x, y, width, visible ? height : 0));
    presenter->minifiedAssetPresenterDidLayoutAssetMinified();
}

void RDMinifiedFlowController::viewWillTransitionToSizeWithTransitionCoordinator(OsSize,
    std::shared_ptr<OsViewControllerTransitionCoordinator> const& coordinator)
{
    std::weak_ptr<RDMinifiedFlowController> weak = sharedAs<RDMinifiedFlowController>();
    auto layOut = [weak] {
        if (auto self = weak.lock())
            self->layoutPresenterMinibar(self->m_audioBookAssetPresenter);
    };
    // The snapshot is remade once the views have their final size.
    auto invalidateLater = [weak] {
        OsDispatchQueue::main()->async([weak] {
            auto self = weak.lock();
            if (self && self->m_environmentMonitor)
                self->m_environmentMonitor->viewDidTransitionToSize();
        });
    };
    if (!coordinator) {
        layOut();
        return invalidateLater();
    }
    coordinator->animateAlongsideTransition([layOut](OsViewControllerTransitionCoordinator&) { layOut(); },
        [invalidateLater](OsViewControllerTransitionCoordinator&) { invalidateLater(); });
}

void RDMinifiedFlowController::setMinibarVisible(bool visible, bool animated, std::function<void()> completion)
{
    if (m_minibarVisible == visible) {
        notifyToolbars();
        return callCompletion(completion);
    }
    if (!animated) {
        m_minibarVisible = visible;
        layoutPresenterMinibar(m_audioBookAssetPresenter);
        notifyToolbars();
        return callCompletion(completion);
    }
    if (!legacyMinibarBehavior())
        return callCompletion(completion);
    if (visible) {
        m_minibarVisible = true;
        layoutPresenterMinibar(m_audioBookAssetPresenter);
    }
    OsRect final = m_minibarContainerView->frame();
    auto delegate = m_delegate.lock();
    double guide = delegate ? delegate->minifiedFlowControllerMinibarBottomGuideWithViewController(nullptr) : final.origin.y + final.size.height;
    OsRect offscreen = final;
    offscreen.origin.y = guide;
    auto container = m_minibarContainerView;
    if (visible)
        container->setFrame(offscreen);
    OsView::animateWithDuration(0.2, 0, OsViewAnimationOptions {},
        [container, visible, final, offscreen] { container->setFrame(visible ? final : offscreen); },
        [weak = weakAs<RDMinifiedFlowController>(), visible, completion](bool) {
            auto self = weak.lock();
            if (self) {
                self->m_minibarVisible = visible;
                self->layoutPresenterMinibar(self->m_audioBookAssetPresenter);
                self->notifyToolbars();
            }
            callCompletion(completion);
        });
}

void RDMinifiedFlowController::hideToolbarAnimated(bool, std::function<void()> completion)
{
    if (m_audioBookAssetPresenter) {
        if (auto toolbar = m_audioBookAssetPresenter->minifiedAssetPresenterToolbar()) {
            if (auto delegate = m_delegate.lock())
                delegate->minifiedFlowControllerUndock(toolbar);
        }
    }
    callCompletion(completion);
}

bool RDMinifiedFlowController::shouldAnimateAssetWithAssetIDFromMinibar(std::string const& assetID) const
{
    return m_audioBookAssetPresenter && idOf(m_audioBookAssetPresenter) == assetID
        && m_audioBookAssetPresenter->minifiedAssetPresenterShouldAnimateFromMinibar();
}
