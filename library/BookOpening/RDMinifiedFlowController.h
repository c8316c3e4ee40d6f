#pragma once

#include "RDAssetPresenting.h"
#include "RDLibraryAssetProvider.h"
#include "RDLibraryItemStateProvider.h"
#include "RDMinifiedAssetPresenting.h"

#include "MWUIAssetSnapshotProvider.h"
#include "PLAssetSnapshot.h"
#include "RDBookSnapshotEnvironmentMonitor.h"

#include "OsObject.h"
#include "OsPassthroughSubject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class HXCacheManager;
class LYUImageFilterOperation;
class OsTimer;
class OsView;
class OsViewController;
class PLAssetViewController;
class RDCurrentBookProvider;
class RDSnapshotManager;


// What the book flow and the presenters ask of the minified flow controller.
class RDMinifiedPresenting {
public:
    virtual ~RDMinifiedPresenting() = default;
    using PresenterCompletion = std::function<void(RDMinifiedAssetPresenterRef)>;
    virtual void minifiedPresenterAssetPresenterForAssetIdentifier(std::string const& assetID, OsDictionary const& options, PresenterCompletion) = 0;
    virtual RDMinifiedAssetPresenterRef minifiedPresenterAssetCurrentPresenterForAssetID(std::string const& assetID) const = 0;
    virtual std::vector<RDMinifiedAssetPresenterRef> minifiedPresenterAssetCurrentPresentersForAssetIDs(std::set<std::string> const&) const = 0;
    virtual std::vector<RDMinifiedAssetPresenterRef> minifiedPresenterAssetCurrentPresenters() const = 0;
    virtual void minifiedPresenterPrepareToOpen(RDMinifiedAssetPresenterRef const&, bool animated, std::function<void()> completion) = 0;
    virtual void minifiedPresenterAddPresenter(RDMinifiedAssetPresenterRef const&) = 0;
    virtual void minifiedPresenterClose(RDMinifiedAssetPresenterRef const&, std::function<void()> completion = {}) = 0;
    virtual void minifiedPresenterPause(RDMinifiedAssetPresenterRef const&) = 0;
    virtual void minifiedPresenterDidOpenAssetID(std::string const& assetID) = 0;
    virtual void minifiedPresenterDidCloseAssetID(std::string const& assetID, bool finishedConsuming) = 0;
    // An open book's reader was made again (after a purchase or an import).
    virtual void minifiedPresenterDidReloadAssetViewController(std::shared_ptr<PLAssetViewController> const&) { }
    virtual void setShouldIgnoreCurrentBookNotifications(bool) = 0;
};

// The scene manager's side of the mini bar.
class RDMinifiedFlowControllerDelegate {
public:
    virtual ~RDMinifiedFlowControllerDelegate() = default;
    // Adopts mini-bar view controllers as children.
    virtual std::shared_ptr<OsViewController> minifiedFlowControllerMinibarContainingViewController() = 0;
    virtual std::shared_ptr<OsView> minifiedFlowControllerTabBarView() { return nullptr; }
    // The vertical position above which the mini bar sits.
    virtual double minifiedFlowControllerMinibarBottomGuideWithViewController(std::shared_ptr<OsViewController> const&) = 0;
    virtual void minifiedFlowControllerRequestShowStoreForStoreID(std::string const& /*storeID*/, std::shared_ptr<OsViewController> const&) { }
    virtual std::optional<std::string> minifiedFlowControllerPresentedAssetID() { return std::nullopt; }
    virtual void minifiedFlowControllerDock(std::shared_ptr<OsViewController> const& /*toolbar*/) { }
    virtual void minifiedFlowControllerUndock(std::shared_ptr<OsViewController> const& /*toolbar*/) { }
    // The root bar's now-playing mini player (with audiobook previews in now playing).
    virtual void minifiedFlowControllerDockMiniPlayer(std::shared_ptr<OsViewController> const& /*minibar*/) { }
    virtual void minifiedFlowControllerUndockMiniPlayer() { }
};

// Builds presenters for assets that have none yet (the library's and the store's).
struct RDMinifiedAssetPresenterFactory {
    std::function<void(RDLibraryAsset const&, OsDictionary const&, std::shared_ptr<RDMinifiedPresenting> const&, RDMinifiedPresenting::PresenterCompletion)>
        presenterWithLibraryAsset;
    std::function<void(OsDictionary const& storeAsset, OsDictionary const&, std::shared_ptr<RDMinifiedPresenting> const&,
        RDMinifiedPresenting::PresenterCompletion)>
        presenterWithStoreAsset;
};

// Keeps the open assets whose reader is not on screen: the audiobook that
// plays in the mini bar and the current book kept loaded, hidden, for its
// page snapshot. Decides which presenter has which role, moves their
// readers in and out of the hidden container and shows the mini bar.
// One per process; main thread only.
class OsViewControllerTransitionCoordinator;

class RDMinifiedFlowController : public OsObject,
                                 public RDMinifiedPresenting,
                                 public RDBookSnapshotEnvironmentMonitorDelegate,
                                 public MWUIAssetSnapshotProvider {
public:
    static std::shared_ptr<RDMinifiedFlowController> create();
    ~RDMinifiedFlowController() override;

    void setDelegate(std::weak_ptr<RDMinifiedFlowControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    void setLibraryAssetProvider(std::shared_ptr<RDLibraryAssetProvider> provider) { m_libraryAssetProvider = std::move(provider); }
    void setPresenterFactory(RDMinifiedAssetPresenterFactory factory) { m_factory = std::move(factory); }
    // Every asset presenter of every scene (for toolbar updates).
    void setAssetPresentersProvider(std::function<std::vector<std::shared_ptr<RDAssetPresenting>>()> provider)
    {
        m_assetPresentersProvider = std::move(provider);
    }
    // Whether the application shows several windows (the platform's answer by default).
    void setMultiWindowEnabled(std::function<bool()> enabled) { m_multiWindowEnabled = std::move(enabled); }
    // The key window's root view controller, which hosts the hidden container.
    void setSnapshotContainerHost(std::function<std::shared_ptr<OsViewController>()> host) { m_snapshotHost = std::move(host); }
    // Whether a window other than the primary one, without a root bar, shows
    // the asset (the scene host's answer; none by default).
    void setAuxiliaryCanvasQuery(std::function<bool(std::string const&)> query) { m_auxiliaryCanvasQuery = std::move(query); }
    // Whether the primary window is missing or not active in the foreground
    // (the scene host's answer; active by default).
    void setApplicationInactiveQuery(std::function<bool()> query) { m_applicationInactiveQuery = std::move(query); }
    // Whether a book's page may be shown instead of its cover (the last-open
    // book manager's answer by default).
    void setCanShowSpreadForAsset(std::function<bool(std::string const&)> query) { m_canShowSpreadForAsset = std::move(query); }
    // The cover cache asked for cover shapes (the default cache by default).
    void setCoverCacheManager(std::shared_ptr<HXCacheManager> cache) { m_coverCache = std::move(cache); }

    // Presenters and roles. The set is nothing, not empty, when no presenter is held.
    std::optional<std::vector<RDMinifiedAssetPresenterRef>> const& minifiedAssetPresenters() const { return m_presenters; }
    // Sends after every change of the set.
    std::shared_ptr<OsPassthroughSubject<OsVoid>> minifiedAssetPresentersChanges() const { return m_presentersChanges; }
    RDMinifiedAssetPresenterRef audioBookAssetPresenter() const { return m_audioBookAssetPresenter; }
    RDMinifiedAssetPresenterRef currentBookAssetPresenter() const { return m_currentBookAssetPresenter; }
    bool minibarVisible() const { return m_minibarVisible; }
    bool isRTL() const { return m_isRTL; }
    bool shouldIgnoreCurrentBookNotifications() const { return m_shouldIgnoreCurrentBookNotifications; }
    bool removingHostedVC() const { return m_removingHostedVC; }
    std::shared_ptr<OsView> minibarContainerView() const { return m_minibarContainerView; }
    std::shared_ptr<OsViewController> snapshotContainerViewController() const { return m_snapshotContainerViewController; }

    // RDMinifiedPresenting
    void minifiedPresenterAssetPresenterForAssetIdentifier(std::string const& assetID, OsDictionary const& options, PresenterCompletion) override;
    void minifiedPresenterAssetPresenterForStoreAsset(OsDictionary const& storeAsset, OsDictionary const& options, PresenterCompletion);
    RDMinifiedAssetPresenterRef minifiedPresenterAssetCurrentPresenterForAssetID(std::string const& assetID) const override;
    std::vector<RDMinifiedAssetPresenterRef> minifiedPresenterAssetCurrentPresentersForAssetIDs(std::set<std::string> const&) const override;
    std::vector<RDMinifiedAssetPresenterRef> minifiedPresenterAssetCurrentPresenters() const override;
    void minifiedPresenterPrepareToOpen(RDMinifiedAssetPresenterRef const&, bool animated, std::function<void()> completion) override;
    void minifiedPresenterOpen(RDMinifiedAssetPresenterRef const& presenter) { minifiedPresenterAddPresenter(presenter); }
    void minifiedPresenterAddPresenter(RDMinifiedAssetPresenterRef const&) override;
    void minifiedPresenterOpenMinified(RDMinifiedAssetPresenterRef const&);
    void minifiedPresenterClose(RDMinifiedAssetPresenterRef const&, std::function<void()> completion = {}) override;
    void minifiedPresenterCloseWithError(RDMinifiedAssetPresenterRef const&, std::optional<OsError> const&, bool isRetry);
    void minifiedPresenterPause(RDMinifiedAssetPresenterRef const&) override;
    void minifiedPresenterOpenStorePageForStoreID(RDMinifiedAssetPresenterRef const&, std::string const& storeID,
        std::shared_ptr<OsViewController> const& from);
    void minifiedPresenterDidOpenAssetID(std::string const& assetID) override;
    void minifiedPresenterDidCloseAssetID(std::string const& assetID, bool finishedConsuming) override;
    void minifiedPresenterDidReloadAssetViewController(std::shared_ptr<PLAssetViewController> const&) override;
    bool minifiedPresenterCanOpenPresenterOverCurrentPresenter(RDMinifiedAssetPresenterRef const&, RDAssetPresenting const* current) const;
    void setShouldIgnoreCurrentBookNotifications(bool ignore) override;

    // The current book: which book the store shows, as cover or page.
    std::shared_ptr<RDCurrentBookProvider> const& currentBookProvider() const { return m_currentBookProvider; }
    std::shared_ptr<RDBookSnapshotEnvironmentMonitor> const& environmentMonitor() const { return m_environmentMonitor; }
    std::shared_ptr<RDSnapshotManager> snapshotManager();
    std::optional<OsNotification> const& ignoredCurrentBookNotification() const { return m_ignoredCurrentBookNotification; }
    void recentBooksProviderChanged(OsNotification const&);
    void currentBooksProviderChanged(OsNotification const&);
    bool shouldHandleCurrentBookNotification(std::string const& assetID);
    void cleanLastKnownCurrentBookIfNecessary(OsArray const& assets);
    void presenterOpenCurrentBookForSnapshottingWithAssetID(std::string const& assetID);
    void minifiedPresenterUpdateCurrentBookWithCompletion(std::function<void()> completion);
    void minifiedPresenterUpdateCurrentBookWithCompletion(std::function<void()> completion, std::shared_ptr<PLAssetSnapshot const> snapshot);
    void minifiedPresenterWillCloseAsset();
    void updateCoverForCurrentBookWithBook(std::optional<RDLibraryAsset> const& book);
    bool assetIsPresentedOnAuxiliaryCanvas(std::string const& assetID) const;
    // A size change of the window that shows the mini bar: the audiobook's
    // bar follows the new size, and the current book's snapshot, taken at the
    // old size, is made again.
    void viewWillTransitionToSizeWithTransitionCoordinator(OsSize, std::shared_ptr<OsViewControllerTransitionCoordinator> const&);
    // The primary window is missing or not active in the foreground.
    bool applicationIsInactive() const;

    // Snapshots of the current book.
    using SnapshotCompletion = MWUIAssetSnapshotProvider::ScaledSnapshotCompletion;
    void snapshotImageForCurrentBookWithCompletion(SnapshotCompletion completion);
    void snapshotImageForCurrentBookWithTreatmentApplied(bool treat, OsSize scaledSize, bool useLatestSnapshot, SnapshotCompletion completion);
    void gotSnapshot(std::shared_ptr<PLAssetSnapshot const> snapshot, bool treat, OsSize scaledSize,
        std::shared_ptr<PLAssetViewController> const& viewController, SnapshotCompletion completion);
    void startFilterOperation(std::shared_ptr<LYUImageFilterOperation> const& operation);
    void endFilterOperation(std::shared_ptr<LYUImageFilterOperation> const& operation);
    std::shared_ptr<LYUImageFilterOperation> currentBookFilterOperation() const;
    void updateSnapshotForCurrentBook() { updateSnapshotForCurrentBookWithCompletion({}); }
    void updateSnapshotForCurrentBookWithCompletion(std::function<void()> completion);
    void updateSnapshotForCurrentBook(std::shared_ptr<PLAssetSnapshot const> snapshot, std::function<void()> completion);
    // MWUIAssetSnapshotProvider
    std::shared_ptr<MWUIAssetSnapshotInfo> currentBookSnapshotInfo() override;
    void currentBookSnapshotScaledSize(OsSize size, ScaledSnapshotCompletion completion) override;
    // RDBookSnapshotEnvironmentMonitorDelegate
    void snapshotEnvironmentMonitorSnapshotWasInvalidated(RDBookSnapshotEnvironmentMonitor&) override;

    bool presenterIsAudiobookPreview(RDMinifiedAssetPresenterRef const&) const;
    void closeMinifiedPresenter(RDMinifiedAssetPresenterRef const&, bool animated, std::function<void()> completion);

    // The hidden container of current-book readers.
    void addPresenterViewControllerToSnapshotContainer(RDMinifiedAssetPresenterRef const&, bool createAssetPresentingViewController,
        std::function<void()> completion);
    void removePresentersViewControllerFromSnapshotContainer(RDMinifiedAssetPresenterRef const&, std::function<void()> completion);

    // The mini bar.
    bool legacyMinibarBehavior() const;
    void setMinibarVisible(bool visible, bool animated, std::function<void()> completion);
    void layoutPresenterMinibar(RDMinifiedAssetPresenterRef const&);
    void layoutPresenterMinibar(RDMinifiedAssetPresenterRef const&, bool visible, std::shared_ptr<OsViewController> const& target);
    void hideToolbarAnimated(bool animated, std::function<void()> completion);
    void notifyToolbars();
    void toggleMinibarVisibility() { setMinibarVisible(!m_minibarVisible, true, {}); }
    bool shouldAnimateAssetWithAssetIDFromMinibar(std::string const& assetID) const;

    std::string className() const override { return "RDMinifiedFlowController"; }

private:
    RDMinifiedFlowController() = default;
    std::shared_ptr<RDLibraryAssetProvider> libraryAssetProvider() const;
    bool multiWindowEnabled() const;
    // One change of the presenter set: the edit runs on a copy, which is then
    // stored (nothing when empty) and announced.
    void changePresenters(std::function<void(std::vector<RDMinifiedAssetPresenterRef>&)> const& edit);
    // Several edits announced as one change.
    void beginPresentersChange();
    void endPresentersChange();
    bool holdsPresenterWithAssetID(std::string const& assetID) const;
    void removePresenter(RDMinifiedAssetPresenterRef const&, char const* method);
    void addPresenter(RDMinifiedAssetPresenterRef const&, char const* method);
    void detachMinibar(RDMinifiedAssetPresenterRef const&);
    void adoptMinibar(RDMinifiedAssetPresenterRef const&);
    void postPresentersUpdated();
    // The 0.5-second timer after which the card shows that a snapshot is being made.
    std::shared_ptr<OsTimer> startGeneratingTimer();

    std::weak_ptr<RDMinifiedFlowControllerDelegate> m_delegate;
    std::shared_ptr<RDLibraryAssetProvider> m_libraryAssetProvider;
    RDMinifiedAssetPresenterFactory m_factory;
    std::function<std::vector<std::shared_ptr<RDAssetPresenting>>()> m_assetPresentersProvider;
    std::function<bool()> m_multiWindowEnabled;
    std::function<std::shared_ptr<OsViewController>()> m_snapshotHost;
    std::function<bool(std::string const&)> m_auxiliaryCanvasQuery;
    std::function<bool()> m_applicationInactiveQuery;
    std::function<bool(std::string const&)> m_canShowSpreadForAsset;
    std::shared_ptr<HXCacheManager> m_coverCache;
    std::shared_ptr<RDCurrentBookProvider> m_currentBookProvider;
    std::shared_ptr<RDBookSnapshotEnvironmentMonitor> m_environmentMonitor;
    std::shared_ptr<RDSnapshotManager> m_snapshotManager;
    std::optional<OsNotification> m_ignoredCurrentBookNotification;
    // Swapped only under the process-wide filter lock.
    std::shared_ptr<LYUImageFilterOperation> m_currentBookFilterOperation;

    bool m_minibarVisible { false };
    bool m_isRTL { false };
    bool m_shouldIgnoreCurrentBookNotifications { true };
    bool m_removingHostedVC { false };
    int m_changeDepth { 0 };
    bool m_changePending { false };
    std::optional<std::vector<RDMinifiedAssetPresenterRef>> m_presenters;
    std::shared_ptr<OsPassthroughSubject<OsVoid>> m_presentersChanges;
    std::shared_ptr<OsView> m_minibarContainerView;
    RDMinifiedAssetPresenterRef m_audioBookAssetPresenter;
    RDMinifiedAssetPresenterRef m_currentBookAssetPresenter;
    std::shared_ptr<OsViewController> m_snapshotContainerViewController;
};
