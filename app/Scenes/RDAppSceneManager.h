#pragma once

#include "HXTransactionQueue.h"
#include "RDAppImportCoordinator.h"
#include "RDLibraryAsset.h"
#include "RDAppURLHandlingDelegate.h"
#include "RDSceneController.h"
#include "SCABridge.h"
#include "SCAEnvironment.h"

#include "OsDispatch.h"
#include "OsUTType.h"

#include <functional>
#include <vector>

class MWUIWelcomeScreenItem;
class OsApplication;
class OsSceneSession;
class RDAppLaunchCoordinator;
class RDAppOpenInPlaceCoordinator;
class RDAppURLHandler;
class RDBookFlowController;
class RDMinifiedFlowController;
class RDCriticalAlertCoordinator;
class RDEngagementManager;
class RDJSALibraryManager;
class RDJSStoreFlowController;
class RDLibrary;
class RDLibraryCollectionsFlowController;
class RDLibraryItemStateProvider;
class RDRootBarCoordinator;
class RDSceneFlowController;
class RDStoreController;
class RDWelcomeScreenManager;
class ServiceCenter;
class GZAssertion;

// The scene manager: one per process, made and owned by the application
// delegate. Routes connecting windows, makes show transactions, passes
// application URLs through its URL queue to the URL handler, starts the
// script application and runs the welcome flow and the launch dismissal.
class RDAppSceneManager : public OsObject,
                          public RDAppURLHandlingDelegate,
                          public SCABridgeDataSource,
                          public SCAEnvironmentDelegate,
                          public RDAppImportCoordinatorDelegate {
public:
    static std::shared_ptr<RDAppSceneManager> create(std::shared_ptr<RDAppLaunchCoordinator> launchCoordinator,
        std::shared_ptr<RDAppImportCoordinator> importCoordinator, std::shared_ptr<RDAppOpenInPlaceCoordinator> openInPlaceCoordinator);

    std::shared_ptr<RDAppLaunchCoordinator> launchCoordinator() const { return m_launchCoordinator; }
    std::shared_ptr<RDCriticalAlertCoordinator> criticalAlertCoordinator() const { return m_criticalAlertCoordinator; }
    std::shared_ptr<RDSceneFlowController> sceneFlowController() const { return m_sceneFlowController; }
    // The root bar, made on first use; the window with the primary role hosts it.
    std::shared_ptr<RDRootBarCoordinator> rootBarCoordinator();
    std::shared_ptr<RDWelcomeScreenManager> welcomeScreenManager() const { return m_welcomeScreenManager; }
    std::shared_ptr<RDAppURLHandler> urlHandler() const { return m_urlHandler; }
    std::shared_ptr<RDAppImportCoordinator> importCoordinator() const { return m_importCoordinator; }
    std::shared_ptr<RDAppOpenInPlaceCoordinator> openInPlaceCoordinator() const { return m_openInPlaceCoordinator; }
    // The script application's library manager; made when the script
    // application starts.
    std::shared_ptr<RDJSALibraryManager> scaLibraryManager() const { return m_scaLibraryManager; }

    // Windows.
    void routeSceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const&, std::shared_ptr<OsSceneSession> const&,
        OsSceneConnectionOptions const&);
    std::shared_ptr<RDSceneController> currentSceneController() const;
    std::shared_ptr<RDSceneController> anySceneController() const;
    std::shared_ptr<RDSceneController> primarySceneController() const;
    std::shared_ptr<RDSceneController> defaultSceneControllerForTransaction(std::shared_ptr<HXTransaction> const&) const;
    void requestPrimaryScene(std::function<void(std::shared_ptr<RDSceneController>)>);
    // Forwarded to the scene flow controller.
    void applicationDidDiscardSceneSessions(OsApplication&, std::vector<std::shared_ptr<OsSceneSession>> const&);

    // Transactions.
    std::shared_ptr<HXTransaction> newTransactionWithName(std::string name, std::shared_ptr<RDSceneController> const& originating,
        std::optional<OsValue> targetSceneDescriptor);
    // Holds LaunchWillDismiss until the transaction completes, at most 5 seconds.
    std::shared_ptr<HXTransaction> newShowAssetTransactionWithOriginatingSceneController(std::shared_ptr<RDSceneController> const&,
        std::optional<OsValue> targetSceneDescriptor);
    std::shared_ptr<HXTransaction> newShowURLTransactionWithOriginatingSceneController(std::shared_ptr<RDSceneController> const&,
        std::optional<OsValue> targetSceneDescriptor);
    void setInitialUserTransaction(std::shared_ptr<HXTransaction> transaction) { m_initialUserTransaction = std::move(transaction); }
    std::shared_ptr<HXTransaction> initialUserTransaction() const { return m_initialUserTransaction; }

    // The script application, started once from the start-up queue.
    void startJavascriptAppWithLibrary(std::shared_ptr<RDLibrary> const&, std::shared_ptr<RDLibraryItemStateProvider> const&,
        std::shared_ptr<ServiceCenter> const&, std::shared_ptr<RDStoreController> const&, std::shared_ptr<RDEngagementManager> const&);

    // Application URLs: queued on the URL-handling queue, which runs once
    // the URL handler exists, then handled on the main queue. A URL the
    // handler declines is opened in place, imported (a file, or the eligible
    // files of a folder), resolved as an ISBN, or opened outside. The
    // completion (may be empty) runs on the main queue with nothing, or with
    // the results of the imports it started.
    struct URLHandlingOptions {
        bool likelyUserInitiated { false };
        bool canImport { false };
        bool openInPlace { false };
        bool openAfterImport { true };
        bool importInPlace { false };
        bool showLibraryAllCollection { false };
        bool switchToLibrary { true };
    };
    using ImportResults = std::optional<std::vector<RDLibraryAsset>>;
    using ImportCompletion = std::function<void(ImportResults)>;
    void handleApplicationURL(OsURL const&, std::optional<std::string> const& sourceApplication, OsValue const& annotation,
        URLHandlingOptions const&, std::shared_ptr<HXTransaction> const&, ImportCompletion completion);

    // Imports the eligible files of every URL (a file, or the files inside a
    // folder), one after another, once the application has launched. Only
    // the first file may open after import or switch to the library.
    // perURLCompletion gets each file whose import ended; completion gets
    // the results gathered when the last file's import ended.
    void handleImportURLs(std::vector<OsURL> const&, bool openAfterImport, bool importInPlace, bool showLibraryAllCollection,
        bool switchToLibrary, std::shared_ptr<HXTransaction> const&, std::function<void(OsURL const&)> perURLCompletion,
        ImportCompletion completion);
    void handleImportURLs(std::vector<OsURL> const& urls, std::shared_ptr<HXTransaction> const& transaction,
        std::function<void(OsURL const&)> perURLCompletion, ImportCompletion completion)
    {
        handleImportURLs(urls, false, false, false, false, transaction, std::move(perURLCompletion), std::move(completion));
    }
    // The importable files at a URL: the URL itself, or the eligible files
    // inside a folder (hidden files skipped).
    static std::vector<OsURL> findImportEligibleURLsAtURL(OsURL const&);
    static bool isImportEligibleURL(OsURL const&);
    static std::vector<OsUTType> const& supportedFileImportTypes();
    static std::vector<OsUTType> const& supportedAudiobookImportTypes();
    static std::vector<OsUTType> const& supportedAudibleImportTypes();
    static std::vector<OsURL> audibleURLsInURLs(std::vector<OsURL> const&);

    // RDAppImportCoordinatorDelegate
    void importCoordinatorShowLibraryAllCollection(std::shared_ptr<HXTransaction> const&) override;
    void importCoordinatorShowLibrary(std::shared_ptr<HXTransaction> const&) override;
    bool importCoordinatorShowAsset(std::string const& assetID, std::shared_ptr<HXTransaction> const&) override;

    // Welcome flow and launch dismissal.
    std::vector<std::shared_ptr<MWUIWelcomeScreenItem>> welcomeItems() const;
    void setWelcomeItemsProviderForTesting(std::function<std::vector<std::shared_ptr<MWUIWelcomeScreenItem>>()>);
    void setupWelcomeScreenWithPresenterIfNeeded(std::shared_ptr<RDSceneController> const& presenter);
    void welcomePresenterDidDisconnect(std::shared_ptr<RDSceneController> const& presenter);
    void showMainViewControllerOrWelcomeScreen();

    // RDAppURLHandlingDelegate
    std::shared_ptr<RDBookPresenting> bookPresenter() override;
    std::shared_ptr<RDBookFlowController> bookFlowController() const { return m_bookFlowController; }
    std::shared_ptr<RDMinifiedFlowController> minifiedFlowController() const { return m_minifiedFlowController; }
    // After the main view shows at launch: reopens the last book that opened
    // successfully, unless the welcome flow chose a tab or
    // there is none.
    void openLastKnownBookIfNeeded(bool reopen);

    // The analytics visibility of every shown window's view controllers
    // (windows without a scene are left alone). The forced end also ends
    // the books open in the minified players.
    void analyticsVisibilityWillDisappear();
    void analyticsVisibilityDidDisappear();
    void analyticsVisibilityUpdate();
    void analyticsForceEndSession();
    std::shared_ptr<RDLibraryCollectionPresenting> libraryCollectionPresenter() override;
    std::shared_ptr<RDStorePresenting> storePresenter() override;
    std::shared_ptr<HXTransaction> newShowAssetTransactionFromExistingTransaction(std::shared_ptr<HXTransaction> const&) override;
    std::optional<OsURL> bookUrlForStoreId(std::string const&) override;

    // SCABridgeDataSource, SCAEnvironmentDelegate
    std::map<std::string, std::shared_ptr<OsObject>> objectRegistrationsForBridge(SCABridge&) override;
    std::vector<std::string> classRegistrations() override;
    void environmentDidInitialize(SCAEnvironment&) override;

    std::string className() const override { return "RDAppSceneManager"; }

private:
    RDAppSceneManager() = default;
    void setupURLHandler();
    void showMainViewControllerOrWelcomeScreenNow();
    void showMainViewController();
    void handleURLNotHandledByURLHandler(OsURL const&, std::optional<std::string> const&, OsValue const& annotation,
        URLHandlingOptions const&, std::shared_ptr<HXTransaction> const&, ImportCompletion const&);
    void importOneFile(OsURL const&, URLHandlingOptions const&, std::shared_ptr<HXTransaction> const&, ImportCompletion const&);
    void openExternalURL(OsURL const&, std::optional<std::string> const& sourceApplication);
    void openInPlace(OsURL const&, std::shared_ptr<HXTransaction> const&);

    std::shared_ptr<RDAppLaunchCoordinator> m_launchCoordinator;
    std::shared_ptr<RDAppImportCoordinator> m_importCoordinator;
    std::shared_ptr<RDAppOpenInPlaceCoordinator> m_openInPlaceCoordinator;
    std::shared_ptr<RDCriticalAlertCoordinator> m_criticalAlertCoordinator;
    std::shared_ptr<RDSceneFlowController> m_sceneFlowController;
    std::shared_ptr<RDRootBarCoordinator> m_rootBarCoordinator;
    std::shared_ptr<HXTransactionQueue> m_userTransactionQueue;
    std::shared_ptr<HXTransaction> m_initialUserTransaction;
    OsDispatchQueueRef m_urlHandlingQueue;
    std::shared_ptr<RDAppURLHandler> m_urlHandler;
    std::shared_ptr<RDBookFlowController> m_bookFlowController;
    std::shared_ptr<RDMinifiedFlowController> m_minifiedFlowController;
    std::shared_ptr<RDJSStoreFlowController> m_storeFlowController;
    std::shared_ptr<RDLibraryCollectionsFlowController> m_libraryCollectionsFlowController;
    std::weak_ptr<RDLibrary> m_library;
    std::shared_ptr<RDLibraryItemStateProvider> m_libraryItemStateProvider;
    std::shared_ptr<ServiceCenter> m_serviceCenter;
    std::shared_ptr<RDStoreController> m_storeController;
    std::shared_ptr<RDEngagementManager> m_engagementManager;
    std::shared_ptr<SCAEnvironment> m_environment;
    std::shared_ptr<RDJSALibraryManager> m_scaLibraryManager;
    bool m_javascriptAppStarted { false };
    std::function<std::vector<std::shared_ptr<MWUIWelcomeScreenItem>>()> m_welcomeItemsProvider;
    std::shared_ptr<RDWelcomeScreenManager> m_welcomeScreenManager;
    std::weak_ptr<RDSceneController> m_welcomePresenter;
    bool m_showingMainViewController { false };
};
