#pragma once

#include "RDAppLaunchCoordinating.h"
#include "RDAppURLHandlingDelegate.h"
#include "RDAssetLookup.h"
#include "RDBasePresentingViewController.h"
#include "RDBookFlowAssetPresenting.h"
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
    // Reopens the last book that opened successfully (at launch), once: the
    // record is cleared first. Books that cannot open, explicit books under
    // restrictions and ephemeral books are not reopened.
    void requestOpenLastKnownBookWithTransaction(std::shared_ptr<HXTransaction> const&);

    // Presenter queries.
    std::shared_ptr<RDBookFlowAssetPresenting> bookFlowAssetPresentingForShowAssetAction(std::shared_ptr<HXTransaction> const&);
    std::vector<std::shared_ptr<RDBasePresentingViewController>> currentAssetPresentersForSingleSceneWithTransaction(std::shared_ptr<HXTransaction> const&);
    std::shared_ptr<RDBasePresentingViewController> currentPresenterForAssetID(std::shared_ptr<HXTransaction> const&, std::string const& assetID);
    OsRect openAnimationSourceRect() const { return m_openAnimationRect; }

    // Open errors become alerts; every failed open ends in one.
    void handleBookOpenErrorWithTransaction(std::shared_ptr<HXTransaction> const&, OsError const&, std::string const& assetID);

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

private:
    RDBookFlowController() = default;
    void closePresentersOfRemovedAssets(std::set<std::string> const& removed);
    void processNextShowAssetInvocation();
    void resolveStep(std::shared_ptr<HXTransaction> const&, std::string const& assetID, std::shared_ptr<RDLocation> const&, OsDictionary const&,
        ShowCompletion const&);
    void openStep(std::shared_ptr<HXTransaction> const&, std::string const& assetID, std::shared_ptr<RDLocation> const&, OsDictionary const&,
        ShowCompletion const&);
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
};
