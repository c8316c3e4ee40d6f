#pragma once

#include "RDAppLaunchCoordinating.h"
#include "RDAppURLHandlingDelegate.h"
#include "RDAssetLookup.h"
#include "RDBasePresentingViewController.h"
#include "RDBookFlowAssetPresenting.h"
#include "RDMinifiedFlowController.h"
#include "RDOpenPipelineDecision.h"

#include "GZAssertion.h"
#include "OsObject.h"
#include "OsGeometry.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class OsScopedNotificationObserver;
class OsView;
class OsViewController;
class OsURL;
struct OsNotification;
class RDLibraryAssetProvider;

// Makes the show transaction of an enqueued request when it starts.
class RDTransactionProviding {
public:
    virtual ~RDTransactionProviding() = default;
    virtual std::shared_ptr<HXTransaction> newShowAssetTransaction() = 0;
};

// The one object through which every request to show a book passes: it
// queues requests, waits for launch, resolves the library asset, decides how
// the book is shown, closes what must close and presents the book's
// presenting view controller. Main thread only.
class RDBookFlowController : public OsObject, public RDBookPresenting, public RDAssetPresentingCloseHandling {
public:
    // success, error, animation-hold assertion; called once, on the main thread.
    using ShowCompletion = std::function<void(bool, std::optional<OsError>, std::shared_ptr<GZAssertion>)>;
    using PresenterProvider = std::function<std::shared_ptr<RDBookFlowAssetPresenting>(std::shared_ptr<HXTransaction> const&)>;

    static std::shared_ptr<RDBookFlowController> create();
    static std::shared_ptr<RDBookFlowController> initWithLibraryAssetProvider(std::shared_ptr<RDLibraryAssetProvider> provider);

    // Collaborators; each has a default from the application delegate.
    void setLaunchCoordinator(std::shared_ptr<RDAppLaunchCoordinating> coordinator) { m_launchCoordinator = std::move(coordinator); }
    void setPresenterProvider(PresenterProvider provider) { m_presenterProvider = std::move(provider); }
    void setLookupEnvironment(RDAssetLookupEnvironment environment) { m_lookupEnvironment = std::move(environment); }
    void setExplicitMaterialAllowed(std::function<bool()> allowed) { m_explicitMaterialAllowed = std::move(allowed); }
    // The library's resolve operation: answers false when the asset needs no
    // resolving, else calls the completion (error or none) later.
    using Resolver = std::function<bool(RDLibraryAsset const&, std::function<void(std::optional<OsError>)>)>;
    void setResolver(Resolver resolver) { m_resolver = std::move(resolver); }

    // Requests.
    void enqueueShowAssetWithTransactionProvider(std::weak_ptr<RDTransactionProviding>, std::string assetID, OsDictionary options,
        ShowCompletion completion);
    void showAssetWithTransaction(std::shared_ptr<HXTransaction> const&, std::string const& assetID, std::shared_ptr<RDLocation> const& location,
        OsDictionary const& options, std::function<void(bool)> completion) override;
    // The main entry, with the full show completion.
    void showAssetWithTransactionAssetIdentifier(std::shared_ptr<HXTransaction> const&, std::string const& assetID,
        std::shared_ptr<RDLocation> const& location, OsDictionary const& options, ShowCompletion completion);
    void closeAllPresentersForSingleSceneWithTransaction(std::shared_ptr<HXTransaction> const&, bool animated, std::function<void()> completion) override;
    // Reopens the open books among the identifiers (after their files
    // changed), one after another; identifiers that no presenter shows are
    // passed over.
    void requestReopenAssetIDs(std::vector<std::string> const& assetIDs, std::optional<OsDictionary> const& options);
    // Puts the book into the mini player without showing it.
    void requestOpenBookMinified(std::string const& assetID, std::shared_ptr<HXTransaction> const&, bool force);
    // The options that the reader plug-ins read for a library asset.
    static OsDictionary optionsForLibraryAsset(RDLibraryAsset const&);
    // Reopens the last book that opened successfully (at launch), once: the
    // record is cleared first. Books that cannot open, explicit books under
    // restrictions and ephemeral books are not reopened.
    void requestOpenLastKnownBookWithTransaction(std::shared_ptr<HXTransaction> const&);

    // Presenter queries.
    std::shared_ptr<RDBookFlowAssetPresenting> bookFlowAssetPresentingForShowAssetAction(std::shared_ptr<HXTransaction> const&);
    std::vector<std::shared_ptr<RDBasePresentingViewController>> currentAssetPresentersForSingleSceneWithTransaction(std::shared_ptr<HXTransaction> const&);
    std::shared_ptr<RDBasePresentingViewController> currentPresenterForAssetID(std::shared_ptr<HXTransaction> const&, std::string const& assetID);
    OsRect openAnimationSourceRect() const { return m_openAnimationRect; }

    // Open errors become alerts; every failed open ends in one, except a
    // cancelled lookup and the plug-in's "nothing to report" (2002).
    void handleBookOpenErrorWithTransaction(std::shared_ptr<HXTransaction> const&, OsError const&, std::string const& assetID);
    // The book is no longer shared by the family: the person may delete it
    // or see it in the store.
    void handleFamilyChangeErrorWithTransaction(std::shared_ptr<HXTransaction> const&, OsError const&, std::string const& assetID);
    void showNotEnoughMemAlertWithTransaction(std::shared_ptr<HXTransaction> const&, std::string const& name);
    // Not enough storage to install the book: whichever the person picks,
    // the book's library entry is deleted; "Settings" then opens storage.
    void showInstallationErrorWithTransaction(std::shared_ptr<HXTransaction> const&, std::string const& assetID);
    // Before a book is shown from an open book: a book that is not local
    // cannot come while offline; the person is told, and the completion gets
    // false once the alert is on screen.
    void preflightShowAssetWithTransaction(std::shared_ptr<HXTransaction> const&, std::string const& assetID, std::function<void(bool)> completion);
    // Closes the presenter showing the book before its pending update applies.
    void pendingAssetUpdateNotification(OsNotification const&);

    // Closing. One presenter, after its scene's transitions have finished.
    void closePresenter(std::shared_ptr<RDBasePresentingViewController> const&, bool animated, std::function<void()> completion);
    // Several presenters: top first, each after the previous has gone.
    void closePresenters(std::vector<std::shared_ptr<RDBasePresentingViewController>> presenters, bool animated, std::function<void()> completion);
    // Minified presenters that must go when a book opens: in a single
    // window, opening an audiobook closes the other audiobooks' and opening a
    // book the other books'; one at a time.
    void closeMinifiedPresenters(std::vector<RDMinifiedAssetPresenterRef> presenters, std::string const& excludeAssetID, bool isAudiobook,
        std::function<void()> completion);
    // Dismisses what is presented over the presenter, if anything.
    void popToPresenterIfNeeded(std::shared_ptr<RDBasePresentingViewController> const&, std::function<void()> completion);
    // Asks, over the view controller, whether to start the open book again.
    void promptInVCToRestartReadingFromBeginning(std::shared_ptr<OsViewController> const&, std::function<void(bool)> completion);
    // Presents the book's presenter full screen; an overlay (the card
    // snapshot) stays over the scene until the presentation completes.
    void presentViewController(std::shared_ptr<RDBasePresentingViewController> const&, std::shared_ptr<HXTransaction> const&, bool animated,
        std::shared_ptr<OsView> const& overlayView, OsDictionary const& options, std::function<void()> completion);

    // RDAssetPresentingCloseHandling
    void handleCloseAssetPresentingViewController(std::shared_ptr<RDBasePresentingViewController> const&, bool animated) override;

    bool hasRunningShowAssetInvocation() const { return m_running.has_value(); }
    size_t pendingShowAssetInvocationCount() const { return m_pending.size(); }
    // Asset identifiers of every request that entered, in order.
    std::vector<std::string> const& requestedAssetIDs() const { return m_requested; }
    std::string className() const override { return "RDBookFlowController"; }

    struct Invocation {
        std::weak_ptr<RDTransactionProviding> transactionProvider;
        std::string assetID;
        OsDictionary options;
        ShowCompletion completion;
    };

    // The books that an ownership change took out of the library, from the
    // change entries of RDLibraryOwnershipDidChangeNotification. A book
    // imported in place while cloud-drive syncing is on is remembered in
    // `importInPlaceAssetID`, so that its arrival in the cloud-documents
    // source is not taken for a loss.
    static std::set<std::string> removedAssetIDsForOwnershipChanges(OsArray const& changes, bool cloudDriveEnabled,
        std::optional<std::string>& importInPlaceAssetID);
    // Closes the open books that left the library.
    void libraryOwnershipNotification(OsNotification const&);
    void setCloudDriveEnabled(std::function<bool()> enabled) { m_cloudDriveEnabled = std::move(enabled); }
    // The mini player's flow controller.
    void setMinifiedPresenter(std::shared_ptr<RDMinifiedFlowController> presenter) { m_minifiedPresenter = std::move(presenter); }
    std::shared_ptr<RDMinifiedFlowController> minifiedPresenter() const { return m_minifiedPresenter; }
    void setMultiWindowEnabled(std::function<bool()> enabled) { m_multiWindowEnabled = std::move(enabled); }
    // Shows a book's store page from the family-sharing alert.
    void setStorePresenter(std::shared_ptr<RDStorePresenting> presenter) { m_storePresenter = std::move(presenter); }
    std::shared_ptr<RDStorePresenting> storePresenter() const { return m_storePresenter; }
    // Whether the device has no connection (the shared reachability's answer by default).
    void setOffline(std::function<bool()> offline) { m_isOffline = std::move(offline); }
    // Opens a system URL such as the storage settings (the application's workspace by default).
    void setSensitiveURLOpener(std::function<void(OsURL const&)> opener) { m_openSensitiveURL = std::move(opener); }
    static constexpr char const* storageSettingsURL = "prefs:root=General&path=STORAGE_NIMBRA_USAGE";

private:
    RDBookFlowController() = default;
    void closePresentersOfRemovedAssets(std::set<std::string> const& removed);
    void processNextShowAssetInvocation();
    void resolveStep(std::shared_ptr<HXTransaction> const&, std::string const& assetID, std::shared_ptr<RDLocation> const&, OsDictionary const&,
        ShowCompletion const&);
    void openStep(std::shared_ptr<HXTransaction> const&, std::string const& assetID, std::shared_ptr<RDLocation> const&, OsDictionary const&,
        ShowCompletion const&);
    void prepareMinifiedAssetPresenterForAssetID(std::string const& assetID, std::shared_ptr<HXTransaction> const&, bool openBook);
    void reopenNext(std::shared_ptr<std::vector<std::string>> remaining, OsDictionary options);
    void showAssetWithoutStateRestoration(std::shared_ptr<HXTransaction> const&, std::string const& assetID, std::shared_ptr<RDLocation> const&,
        OsDictionary const&, ShowCompletion);
    std::shared_ptr<RDAppLaunchCoordinating> launchCoordinator() const;
    std::optional<RDLibraryAsset> libraryAsset(std::string const&) const;
    bool isExplicitMaterialAllowed() const;

    std::shared_ptr<RDLibraryAssetProvider> m_libraryAssetProvider;
    std::shared_ptr<RDAppLaunchCoordinating> m_launchCoordinator;
    PresenterProvider m_presenterProvider;
    std::optional<RDAssetLookupEnvironment> m_lookupEnvironment;
    std::function<bool()> m_explicitMaterialAllowed;
    Resolver m_resolver;
    std::optional<Invocation> m_running;
    std::deque<Invocation> m_pending;
    OsRect m_openAnimationRect {};
    std::vector<std::string> m_requested;
    std::mutex m_ownershipLock;
    std::optional<std::string> m_importInPlaceAssetID;
    std::function<bool()> m_cloudDriveEnabled;
    std::shared_ptr<OsScopedNotificationObserver> m_ownershipObserver;
    std::shared_ptr<OsScopedNotificationObserver> m_pendingUpdateObserver;
    std::shared_ptr<RDStorePresenting> m_storePresenter;
    std::shared_ptr<RDMinifiedFlowController> m_minifiedPresenter;
    std::function<bool()> m_multiWindowEnabled;
    std::function<bool()> m_isOffline;
    std::function<void(OsURL const&)> m_openSensitiveURL;
};
