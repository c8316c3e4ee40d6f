#include "RDAppSceneManager.h"
#include "HXAnalyticsVisibility.h"
#include "PLAssetViewController.h"
#include "RDMinifiedFlowController.h"
#include "RDSceneController.h"
#include "RDAppAnalyticsManager.h"
#include "YTAnalyticsController.h"
#include "YTViewControllerAnalytics.h"
#include "OsViewController.h"
#include "OsWindow.h"
#include "OsWindowScene.h"
#include "RDJSALibraryManager.h"

#include "GZAssertion.h"
#include "RDAppImportCoordinator.h"
#include "RDAssetUtilities.h"
#include "RDLibraryImportStatusController.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAppOpenInPlaceCoordinator.h"
#include "RDAppDelegate.h"
#include "RDAppURLHandler.h"
#include "RDAssetPresentingViewController.h"
#include "RDBookFlowController.h"
#include "RDCoverResourceProvider.h"
#include "RDCriticalAlertCoordinator.h"
#include "RDEngagementManager.h"
#include "RDJSStoreFlowController.h"
#include "RDLibrary.h"
#include "RDLibraryCollectionsFlowController.h"
#include "RDLibraryItemStateProvider.h"
#include "RDRootBarCoordinator.h"
#include "RDSceneFlowController.h"
#include "RDStoreController.h"
#include "RDWelcomeGDPRItem.h"
#include "RDWelcomeNotificationWarmingItem.h"
#include "RDWelcomeScreenManager.h"
#include "MWUITemplate.h"
#include "ReadingActivityService.h"
#include "ServiceCenter.h"

#include "OsApplication.h"
#include "OsDevice.h"
#include "OsFileCoordinator.h"
#include "OsFileManager.h"
#include "OsSecurityScopedAccess.h"
#include "OsFeatureFlags.h"
#include "OsLog.h"
#include "OsUserDefaults.h"

namespace RDAppSceneManagerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDAppSceneManager");
    return log;
}

OsLog const& importLog()
{
    static OsLog const log("com.kestrane.Folira", "LibraryImport");
    return log;
}

// A native object the scripts are given before its own part of the program
// exists: it has the object's name and nothing else.
class RDScriptNativeObjectStandIn : public OsObject {
public:
    static std::shared_ptr<OsObject> create(std::string name)
    {
        auto object = std::shared_ptr<RDScriptNativeObjectStandIn>(new RDScriptNativeObjectStandIn);
        object->m_name = std::move(name);
        return object;
    }
    std::string className() const override { return m_name; }

private:
    RDScriptNativeObjectStandIn() = default;
    std::string m_name;
};

// Launch steps of this component are marked with the launch trace code.
void trace(uint64_t step)
{
    OsSignpost::tracePoint(725353712, step);
}
}

std::shared_ptr<RDAppSceneManager> RDAppSceneManager::create(std::shared_ptr<RDAppLaunchCoordinator> launchCoordinator,
    std::shared_ptr<RDAppImportCoordinator> importCoordinator, std::shared_ptr<RDAppOpenInPlaceCoordinator> openInPlaceCoordinator)
{
    auto manager = std::shared_ptr<RDAppSceneManager>(new RDAppSceneManager);
    manager->m_launchCoordinator = std::move(launchCoordinator);
    manager->m_importCoordinator = std::move(importCoordinator);
    manager->m_openInPlaceCoordinator = std::move(openInPlaceCoordinator);
    manager->m_criticalAlertCoordinator = RDCriticalAlertCoordinator::create();
    manager->m_sceneFlowController = RDSceneFlowController::create(manager->m_launchCoordinator, manager->m_criticalAlertCoordinator,
        manager->weakAs<RDAppSceneManager>());
    manager->m_userTransactionQueue = HXTransactionQueue::newWithOptions(1, OsDispatchQueue::main());
    OsDispatchQueue::Attributes attributes;
    attributes.initiallyInactive = true;
    // URLs wait here, in arrival order, until the URL handler exists.
    manager->m_urlHandlingQueue = OsDispatchQueue::create("RDAppSceneManager.urlHandlingQueue", attributes);
    manager->m_bookFlowController = RDBookFlowController::create();
    manager->m_storeFlowController = RDJSStoreFlowController::create();
    manager->m_bookFlowController->setStorePresenter(manager->m_storeFlowController);
    manager->m_minifiedFlowController = RDMinifiedFlowController::create();
    manager->m_bookFlowController->setMinifiedPresenter(manager->m_minifiedFlowController);
    // The current book's snapshots and mini bar follow the primary window:
    // an inactive primary window, or a book shown in a window of its own,
    // changes what they show.
    manager->m_minifiedFlowController->setApplicationInactiveQuery([weak = manager->weakAs<RDAppSceneManager>()] {
        auto self = weak.lock();
        auto primary = self ? self->primarySceneController() : nullptr;
        auto scene = primary ? primary->scene() : nullptr;
        return !scene || scene->activationState() != OsSceneActivationState::ForegroundActive;
    });
    manager->m_minifiedFlowController->setAuxiliaryCanvasQuery([weak = manager->weakAs<RDAppSceneManager>()](std::string const& assetID) {
        auto self = weak.lock();
        if (!self || !self->m_sceneFlowController)
            return false;
        auto primary = self->primarySceneController();
        bool shown = false;
        self->m_sceneFlowController->enumerateSceneController(
            [&](std::shared_ptr<RDSceneController> const& controller, bool& stop) {
                if (!controller || controller == primary || controller->rootBarCoordinator())
                    return;
                if (controller->openBookAssetID() == assetID) {
                    shown = true;
                    stop = true;
                }
            },
            true);
        return shown;
    });
    manager->m_libraryCollectionsFlowController = RDLibraryCollectionsFlowController::create();
    if (manager->m_importCoordinator)
        manager->m_importCoordinator->setDelegate(manager->weakAs<RDAppSceneManager>());
    // The top of each window's view-controller tree reports to that
    // window's own analytics session.
    yt_setWindowTrackerProvider([weak = manager->weakAs<RDAppSceneManager>()](OsWindow const& window) -> std::shared_ptr<YTTracker> {
        auto self = weak.lock();
        if (!self)
            return nullptr;
        std::shared_ptr<YTTracker> tracker;
        self->m_sceneFlowController->enumerateSceneController(
            [&](std::shared_ptr<RDSceneController> const& controller, bool& stop) {
                if (!controller || controller->window().get() != &window)
                    return;
                stop = true;
                auto const& analytics = controller->analyticsManager();
                auto analyticsController = analytics ? analytics->analyticsController() : nullptr;
                tracker = analyticsController ? analyticsController->applicationTracker() : nullptr;
            },
            true);
        return tracker;
    });
    return manager;
}

namespace {
void rdForEachShownWindowRoot(RDSceneFlowController& flow, void (*call)(OsViewController const&))
{
    std::vector<std::shared_ptr<OsViewController>> roots;
    flow.enumerateSceneController(
        [&](std::shared_ptr<RDSceneController> const& controller, bool&) {
            auto window = controller ? controller->window() : nullptr;
            if (auto root = window ? window->rootViewController() : nullptr)
                roots.push_back(std::move(root));
        },
        false);
    // Called outside the enumeration: a participant may open or close a window.
    for (auto const& root : roots)
        call(*root);
}
}

void RDAppSceneManager::analyticsVisibilityWillDisappear()
{
    rdForEachShownWindowRoot(*m_sceneFlowController, hx_analyticsVisibilitySubtreeWillDisappear);
}

void RDAppSceneManager::analyticsVisibilityDidDisappear()
{
    rdForEachShownWindowRoot(*m_sceneFlowController, hx_analyticsVisibilitySubtreeDidDisappear);
}

void RDAppSceneManager::analyticsVisibilityUpdate()
{
    rdForEachShownWindowRoot(*m_sceneFlowController, hx_analyticsVisibilityUpdateSubtree);
}

void RDAppSceneManager::analyticsForceEndSession()
{
    rdForEachShownWindowRoot(*m_sceneFlowController, hx_analyticsSubtreeForceEndSession);
    if (!m_minifiedFlowController)
        return;
    for (auto const& presenter : m_minifiedFlowController->minifiedPresenterAssetCurrentPresenters()) {
        if (!presenter)
            continue;
        // Only a view controller that is there now counts: the end must not
        // wait for, or later hit, one still being made.
        auto now = std::make_shared<bool>(true);
        presenter->minifiedAssetPresenterAssetViewControllerFuture([now](std::shared_ptr<PLAssetViewController> assetViewController) {
            if (!*now || !assetViewController)
                return;
            if (auto viewController = assetViewController->assetViewControllerViewController())
                hx_analyticsSubtreeForceEndSession(*viewController);
        });
        *now = false;
    }
}

void RDAppSceneManager::routeSceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const& scene,
    std::shared_ptr<OsSceneSession> const& session, OsSceneConnectionOptions const& options)
{
    m_sceneFlowController->routeSceneWillConnectToSessionOptions(scene, session, options);
    if (!m_launchCoordinator->appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchConditionInitialWindowSceneDidConnect))
        m_launchCoordinator->signalConditionSatisfied(RDAppLaunchConditionInitialWindowSceneDidConnect);
}

std::shared_ptr<RDSceneController> RDAppSceneManager::currentSceneController() const
{
    return m_sceneFlowController->currentSceneController();
}

std::shared_ptr<RDSceneController> RDAppSceneManager::anySceneController() const
{
    return m_sceneFlowController->anySceneController();
}

std::shared_ptr<RDSceneController> RDAppSceneManager::primarySceneController() const
{
    return m_sceneFlowController->primarySceneController();
}

std::shared_ptr<RDSceneController> RDAppSceneManager::defaultSceneControllerForTransaction(std::shared_ptr<HXTransaction> const& transaction) const
{
    return m_sceneFlowController->defaultSceneControllerForTransaction(transaction);
}

std::shared_ptr<RDRootBarCoordinator> RDAppSceneManager::rootBarCoordinator()
{
    if (!m_rootBarCoordinator)
        m_rootBarCoordinator = RDRootBarCoordinator::create();
    return m_rootBarCoordinator;
}

void RDAppSceneManager::requestPrimaryScene(std::function<void(std::shared_ptr<RDSceneController>)> completion)
{
    m_sceneFlowController->requestPrimaryScene(std::move(completion));
}

std::shared_ptr<HXTransaction> RDAppSceneManager::newTransactionWithName(std::string name,
    std::shared_ptr<RDSceneController> const& originating, std::optional<OsValue> targetSceneDescriptor)
{
    return m_userTransactionQueue->newTransactionWithName(std::move(name), {}, nullptr, originating, std::move(targetSceneDescriptor));
}

std::shared_ptr<HXTransaction> RDAppSceneManager::newShowAssetTransactionWithOriginatingSceneController(
    std::shared_ptr<RDSceneController> const& originating, std::optional<OsValue> targetSceneDescriptor)
{
    auto transaction = newTransactionWithName(HXTransactionNameShowAsset, originating, std::move(targetSceneDescriptor));
    // A book asked for during launch keeps the launch screen up until its
    // transaction completes, for at most 5 seconds.
    if (auto hold = m_launchCoordinator->appLaunchCoordinatorHoldAtConditionAssertion(RDAppLaunchConditionLaunchWillDismiss)) {
        transaction->whenCompleted([hold] { OsDispatchQueue::main()->async([hold] { hold->invalidate(); }); });
        OsDispatchQueue::main()->after(OsSeconds(5), [hold] { hold->invalidate(); });
    }
    return transaction;
}

std::shared_ptr<HXTransaction> RDAppSceneManager::newShowURLTransactionWithOriginatingSceneController(
    std::shared_ptr<RDSceneController> const& originating, std::optional<OsValue> targetSceneDescriptor)
{
    return newTransactionWithName(HXTransactionNameShowURL, originating, std::move(targetSceneDescriptor));
}

std::shared_ptr<HXTransaction> RDAppSceneManager::newShowAssetTransactionFromExistingTransaction(std::shared_ptr<HXTransaction> const& transaction)
{
    auto controller = defaultSceneControllerForTransaction(transaction);
    return controller ? controller->newShowAssetTransaction() : newShowAssetTransactionWithOriginatingSceneController(nullptr, std::nullopt);
}

std::shared_ptr<RDBookPresenting> RDAppSceneManager::bookPresenter()
{
    return m_bookFlowController;
}

std::shared_ptr<RDLibraryCollectionPresenting> RDAppSceneManager::libraryCollectionPresenter()
{
    return m_libraryCollectionsFlowController;
}

std::shared_ptr<RDStorePresenting> RDAppSceneManager::storePresenter()
{
    return m_storeFlowController;
}

std::optional<OsURL> RDAppSceneManager::bookUrlForStoreId(std::string const& storeID)
{
    return m_storeController ? m_storeController->bookUrlForStoreId(storeID) : std::nullopt;
}

void RDAppSceneManager::startJavascriptAppWithLibrary(std::shared_ptr<RDLibrary> const& library,
    std::shared_ptr<RDLibraryItemStateProvider> const& itemStateProvider, std::shared_ptr<ServiceCenter> const& serviceCenter,
    std::shared_ptr<RDStoreController> const& storeController, std::shared_ptr<RDEngagementManager> const& engagementManager)
{
    // Called from the start-up queue; everything below touches main-thread
    // objects, so it runs there, in the order the start asks for.
    OsDispatchQueue::main()->async([weak = weakAs<RDAppSceneManager>(), library, itemStateProvider, serviceCenter, storeController,
                                       engagementManager] {
        auto self = weak.lock();
        if (!self || self->m_javascriptAppStarted)
            return;
        self->m_javascriptAppStarted = true;
        RDAppSceneManagerDetail::log().notice("Starting JS App");
        RDAppSceneManagerDetail::trace(140);
        self->m_library = library;
        self->m_serviceCenter = serviceCenter;
        self->m_libraryItemStateProvider = itemStateProvider;
        self->m_storeController = storeController;
        // Template views find library items' states and covers by kind.
        auto templates = MWUITemplate::manager();
        if (itemStateProvider)
            templates->registerStateProvider("libraryItem", itemStateProvider->stateCenter());
        templates->registerImageProvider("libraryItem", RDCoverResourceProvider::sharedInstance());
        self->setupURLHandler();
        // The bridge hands the library manager to the scripts as it boots.
        self->m_scaLibraryManager = RDJSALibraryManager::create(self->weakAs<RDAppSceneManager>(), storeController);
        SCABridge::sharedInstance()->bootstrapWithDataSource(self);
        self->m_engagementManager = engagementManager;
        self->m_environment = SCAEnvironment::create();
        self->m_environment->initializeWithDelegate(self->weakAs<RDAppSceneManager>());
        RDAppSceneManagerDetail::trace(141);
    });
}

void RDAppSceneManager::environmentDidInitialize(SCAEnvironment&)
{
    OsDispatchQueue::main()->async([weak = weakAs<RDAppSceneManager>()] {
        if (auto self = weak.lock())
            self->m_launchCoordinator->signalConditionSatisfied(RDAppLaunchConditionScriptoraInitialized);
    });
}

std::map<std::string, std::shared_ptr<OsObject>> RDAppSceneManager::objectRegistrationsForBridge(SCABridge&)
{
    using RDAppSceneManagerDetail::RDScriptNativeObjectStandIn;
    auto appController = RDScriptNativeObjectStandIn::create("RDJSAAppController");
    std::shared_ptr<OsObject> readingActivityService;
    if (m_serviceCenter)
        readingActivityService = m_serviceCenter->registeredService<ReadingActivityService>(ReadingActivityService::serviceIdentifier);
    std::map<std::string, std::shared_ptr<OsObject>> objects {
        { "appController", appController },
        { "tabBarController", appController },
        { "currentBookProvider", RDScriptNativeObjectStandIn::create("RDCurrentBookProvider") },
        { "libraryInterface", m_scaLibraryManager },
        { "libraryItemStateProvider", m_libraryItemStateProvider },
        { "readingActivityStateProvider", readingActivityService },
        { "remoteConfigDataContainer", RDScriptNativeObjectStandIn::create("HXRCDataContainer") },
        { "transactionController", RDScriptNativeObjectStandIn::create("RDTransactionController") },
        { "sessionDonor", RDScriptNativeObjectStandIn::create("RDSessionDonor") },
        { "engagementEventController", m_engagementManager },
    };
    for (auto const* key : { "appController", "currentBookProvider", "libraryInterface", "libraryItemStateProvider",
             "readingActivityStateProvider", "remoteConfigDataContainer", "transactionController" }) {
        if (!objects[key]) {
            RDAppSceneManagerDetail::log().fault("Some of the JS native objects are nil. missing: {}", OsPublic(std::string(key)));
            break;
        }
    }
    return objects;
}

std::vector<std::string> RDAppSceneManager::classRegistrations()
{
    // The feature is asked for as the registrations are built; the list is the same either way.
    (void)OsFeatureFlags::isEnabled("Folira", "use_sorbix");
    return { "SharedWithYouProvider" };
}

void RDAppSceneManager::setupURLHandler()
{
    m_urlHandler = RDAppURLHandler::create(m_library.lock());
    m_urlHandler->setDelegate(weakAs<RDAppSceneManager>());
    m_urlHandlingQueue->activate();
}

void RDAppSceneManager::handleApplicationURL(OsURL const& url, std::optional<std::string> const& sourceApplication,
    OsValue const& annotation, URLHandlingOptions const& options, std::shared_ptr<HXTransaction> const& transaction,
    ImportCompletion completion)
{
    // There is no desktop-class host here, so no recent-documents list to clear.
    auto complete = [completion](ImportResults results) {
        if (completion)
            completion(std::move(results));
    };
    m_urlHandlingQueue->async([weak = weakAs<RDAppSceneManager>(), url, sourceApplication, annotation, options, transaction, complete] {
        OsDispatchQueue::main()->async([weak, url, sourceApplication, annotation, options, transaction, complete] {
            auto self = weak.lock();
            if (!self || !self->m_urlHandler)
                return complete(std::nullopt);
            self->m_urlHandler->handleURL(url, sourceApplication, annotation, true, transaction,
                [weak, url, sourceApplication, annotation, options, transaction, complete](bool handled) {
                    auto self = weak.lock();
                    if (handled || !self)
                        return complete(std::nullopt);
                    self->handleURLNotHandledByURLHandler(url, sourceApplication, annotation, options, transaction, complete);
                });
        });
    });
}

void RDAppSceneManager::handleURLNotHandledByURLHandler(OsURL const& url, std::optional<std::string> const& sourceApplication,
    OsValue const&, URLHandlingOptions const& options, std::shared_ptr<HXTransaction> const& transaction, ImportCompletion const& completion)
{
    auto library = m_library.lock();
    if (!library)
        library = RDLibrary::defaultLibrary();
    auto weak = weakAs<RDAppSceneManager>();
    if (options.openInPlace && library && library->canImportURL(url, true, {})) {
        m_launchCoordinator->appLaunchCoordinatorPerformBlockWhenLaunched([weak, url, transaction, completion] {
            // A coordinated read lets a writer of the file finish first; its
            // error does not stop the opening.
            OsDispatchQueue::global()->async([weak, url, transaction, completion] {
                auto coordinator = OsFileCoordinator::create();
                bool delivered = false;
                auto open = [weak, url, transaction, completion] {
                    OsDispatchQueue::main()->async([weak, url, transaction, completion] {
                        auto self = weak.lock();
                        if (self && transaction) {
                            transaction->commit([weak, url, transaction] {
                                if (auto self = weak.lock())
                                    self->openInPlace(url, transaction);
                            });
                        } else if (self) {
                            self->openInPlace(url, transaction);
                        }
                        completion(std::nullopt);
                    });
                };
                auto status = coordinator->coordinateReadingItemAtURL(url, OsFileCoordinatorReadingWithoutChanges, [&](OsURL const&) {
                    delivered = true;
                    open();
                });
                if (!status && !delivered)
                    open();
            });
        });
        return;
    }
    if (options.canImport && library && library->canImportURL(url, false, {})) {
        m_launchCoordinator->appLaunchCoordinatorPerformBlockWhenLaunched([weak, url, options, transaction, completion] {
            if (auto self = weak.lock())
                self->importOneFile(url, options, transaction, completion);
            else
                completion(std::nullopt);
        });
        return;
    }
    if (options.canImport && url.isFileURL()) {
        bool isDirectory = false;
        if (OsFileManager::defaultManager()->fileExistsAtPath(url.filePath(), isDirectory) && isDirectory) {
            handleImportURLs({ url }, options.openAfterImport, options.importInPlace, options.showLibraryAllCollection, options.switchToLibrary,
                transaction, nullptr, completion);
            return;
        }
    }
    if (url.isFileURL()) {
        // A file no data source imports is not opened outside the application.
        RDAppSceneManagerDetail::log().error("handleApplicationURL: cannot import {}", OsHashed(url.absoluteString()));
        return completion(std::nullopt);
    }
    openExternalURL(url, sourceApplication);
    completion(std::nullopt);
}

void RDAppSceneManager::openInPlace(OsURL const& url, std::shared_ptr<HXTransaction> const& transaction)
{
    if (m_openInPlaceCoordinator)
        m_openInPlaceCoordinator->openInPlace(url, transaction);
}

void RDAppSceneManager::importOneFile(OsURL const& url, URLHandlingOptions const& options, std::shared_ptr<HXTransaction> const& transaction,
    ImportCompletion const& completion)
{
    if (!options.openInPlace) {
        handleImportURLs({ url }, options.openAfterImport, options.importInPlace, options.showLibraryAllCollection, options.switchToLibrary,
            transaction, nullptr, completion);
        return;
    }
    // Asked to open in place a file that can only be imported: import a
    // copy and leave the original where it is.
    auto fileManager = OsFileManager::defaultManager();
    auto directory = fileManager->URLForDirectory(OsSearchPathDirectory::ItemReplacement, OsSearchPathDomainMask::User, url, true);
    if (!directory)
        return completion(std::nullopt);
    OsSecurityScopedAccessScope access(url);
    if (!access.started())
        return completion(std::nullopt);
    auto copy = directory->appendingPathComponent(url.lastPathComponent());
    if (!fileManager->copyItemAtURL(url, copy))
        return completion(std::nullopt);
    m_importCoordinator->importBookFromURL(copy, options.openAfterImport, options.importInPlace, options.showLibraryAllCollection,
        options.switchToLibrary, transaction, [completion](std::optional<RDLibraryAsset> result) {
            std::vector<RDLibraryAsset> results;
            if (result)
                results.push_back(*result);
            completion(std::move(results));
        });
}

void RDAppSceneManager::handleImportURLs(std::vector<OsURL> const& urls, bool openAfterImport, bool importInPlace,
    bool showLibraryAllCollection, bool switchToLibrary, std::shared_ptr<HXTransaction> const& transaction,
    std::function<void(OsURL const&)> perURLCompletion, ImportCompletion completion)
{
    m_urlHandlingQueue->async([weak = weakAs<RDAppSceneManager>(), urls, openAfterImport, importInPlace, showLibraryAllCollection,
                                  switchToLibrary, transaction, perURLCompletion, completion] {
        std::vector<OsURL> eligible;
        for (auto const& url : urls) {
            auto found = findImportEligibleURLsAtURL(url);
            eligible.insert(eligible.end(), found.begin(), found.end());
        }
        OsDispatchQueue::main()->async([weak, urls, eligible, openAfterImport, importInPlace, showLibraryAllCollection, switchToLibrary,
                                           transaction, perURLCompletion, completion] {
            auto self = weak.lock();
            if (!self) {
                if (completion)
                    completion(std::nullopt);
                return;
            }
            if (eligible.empty()) {
                // Nothing to import (a folder without books): the request ends, with no results.
                RDAppSceneManagerDetail::importLog().error("handleImportURLs: no importable file among {} URLs", int64_t(urls.size()));
                if (completion)
                    completion(std::vector<RDLibraryAsset>());
                return;
            }
            self->m_launchCoordinator->appLaunchCoordinatorPerformBlockWhenLaunched([weak, eligible, openAfterImport, importInPlace,
                                                                                        showLibraryAllCollection, switchToLibrary,
                                                                                        transaction, perURLCompletion, completion] {
                auto self = weak.lock();
                if (!self) {
                    if (completion)
                        completion(std::nullopt);
                    return;
                }
                auto status = RDLibraryImportStatusController::sharedController();
                auto results = std::make_shared<std::vector<RDLibraryAsset>>();
                OsURL last = eligible.back();
                bool first = true;
                for (auto const& url : eligible) {
                    status->startImportOperation(url);
                    self->m_importCoordinator->importBookFromURL(url, first && openAfterImport, importInPlace, first && showLibraryAllCollection,
                        first && switchToLibrary, transaction,
                        [status, results, url, last, perURLCompletion, completion](std::optional<RDLibraryAsset> result, std::string const& reason) {
                            auto& log = RDAppSceneManagerDetail::importLog();
                            if (result) {
                                log.notice("handleImportURLs: Imported: {}", OsHashed(url.absoluteString()));
                                status->completeImportOperation(url);
                                results->push_back(*result);
                            } else {
                                log.error("handleImportURLs: importBookFromURL failed. url: {}", OsHashed(url.absoluteString()));
                                status->failImportOperation(url, reason);
                            }
                            if (perURLCompletion)
                                perURLCompletion(url);
                            if (url == last && completion)
                                completion(*results);
                        });
                    first = false;
                }
            });
        });
    });
}

std::vector<OsUTType> const& RDAppSceneManager::supportedFileImportTypes()
{
    static std::vector<OsUTType> const types = [] {
        RDAssetUtilities::declareDocumentTypes();
        std::vector<OsUTType> made;
        for (char const* identifier : { "com.adobe.pdf", "org.idpf.epub-container", kRDUTITypeEPUBFolder, kRDUTITypeVerraEPUB, kRDUTITypeVerra,
                 kRDUTITypeVerraAlternate, kRDUTITypeVerraJQA }) {
            auto type = OsUTType::typeWithIdentifier(identifier);
            OS_ASSERT_NONFATAL(type.has_value(), "every supported import type is known to the platform");
            if (type)
                made.push_back(*type);
        }
        for (auto const& type : supportedAudiobookImportTypes())
            made.push_back(type);
        return made;
    }();
    return types;
}

std::vector<OsUTType> const& RDAppSceneManager::supportedAudiobookImportTypes()
{
    static std::vector<OsUTType> const types;
    return types;
}

std::vector<OsUTType> const& RDAppSceneManager::supportedAudibleImportTypes()
{
    static std::vector<OsUTType> const types;
    return types;
}

bool RDAppSceneManager::isImportEligibleURL(OsURL const& url)
{
    std::string extension = url.pathExtension();
    if (extension.empty())
        return false;
    auto identifier = RDAssetUtilities::utiTypeForContentType(RDAssetUtilities::contentTypeForExtension(extension));
    auto type = identifier ? OsUTType::typeWithIdentifier(*identifier) : std::nullopt;
    if (!type) {
        RDAppSceneManagerDetail::importLog().error("_findImportEligibleURLsAtURL: Unable to determine UTType. url: {}",
            OsHashed(url.absoluteString()));
        return false;
    }
    for (auto const& supported : supportedFileImportTypes()) {
        if (type->conformsToType(supported))
            return true;
    }
    return false;
}

std::vector<OsURL> RDAppSceneManager::findImportEligibleURLsAtURL(OsURL const& url)
{
    OsSecurityScopedAccessScope access(url);
    if (isImportEligibleURL(url))
        return { url };
    std::vector<OsURL> eligible;
    bool isDirectory = false;
    if (!url.isFileURL() || !OsFileManager::defaultManager()->fileExistsAtPath(url.filePath(), isDirectory) || !isDirectory)
        return eligible;
    auto enumerator = OsFileManager::defaultManager()->enumeratorAtURL(url, OsDirectoryEnumerationOptions::SkipsHiddenFiles,
        [url](OsURL const&, OsError const& error) {
            RDAppSceneManagerDetail::importLog().error("_findImportEligibleURLsAtURL: Directory enumeration failed. url: {} error: {}",
                OsHashed(url.absoluteString()), error.description());
            return true;
        });
    while (auto item = enumerator->nextItem()) {
        // Links could lead anywhere; only what lies in the folder is imported.
        if (item->type == OsFileType::SymbolicLink)
            continue;
        auto itemURL = OsURL::fileURL(item->path, item->type == OsFileType::Directory);
        OsSecurityScopedAccessScope itemAccess(itemURL);
        if (isImportEligibleURL(itemURL)) {
            eligible.push_back(itemURL);
            // A package folder is one book.
            if (item->type == OsFileType::Directory)
                enumerator->skipDescendants();
        }
    }
    return eligible;
}

std::vector<OsURL> RDAppSceneManager::audibleURLsInURLs(std::vector<OsURL> const& urls)
{
    std::vector<OsURL> audible;
    for (auto const& url : urls) {
        OsSecurityScopedAccessScope access(url);
        auto type = OsUTType::typeWithFilenameExtension(url.pathExtension());
        if (!type) {
            RDAppSceneManagerDetail::importLog().error("_audibleURLsinURLs: resourceValuesForKeys failed. url: {} error: {}",
                OsHashed(url.absoluteString()), "unknown type");
            continue;
        }
        for (auto const& supported : supportedAudibleImportTypes()) {
            if (type->conformsToType(supported)) {
                audible.push_back(url);
                break;
            }
        }
    }
    return audible;
}

void RDAppSceneManager::openExternalURL(OsURL const& url, std::optional<std::string> const& sourceApplication)
{
    auto& log = RDAppSceneManagerDetail::log();
    if (!url.isValid())
        return;
    auto scheme = url.scheme();
    // The program's own schemes are opened from outside only for the widget.
    if (scheme == "qvrx-folira" || scheme == "qvrx-foliras" || scheme == "folira" || scheme == "prefs") {
        if (sourceApplication != "com.kestrane.Folira.FoliraWidget") {
            log.notice("handleApplicationURL: not opening {} from {}", OsPrivate(url.absoluteString()),
                OsPrivate(sourceApplication.value_or("(null)")));
            return;
        }
    }
    OsApplication::sharedApplication()->openURL(url, {}, nullptr);
}

void RDAppSceneManager::importCoordinatorShowLibraryAllCollection(std::shared_ptr<HXTransaction> const&)
{
    // The collection of all books has no screen of its own yet.
}

void RDAppSceneManager::importCoordinatorShowLibrary(std::shared_ptr<HXTransaction> const& transaction)
{
    m_libraryCollectionsFlowController->showLibraryWithTransaction(transaction, false, std::nullopt, nullptr);
}

bool RDAppSceneManager::importCoordinatorShowAsset(std::string const& assetID, std::shared_ptr<HXTransaction> const& requestTransaction)
{
    // One window: the book opens in the window of the request.
    auto transaction = requestTransaction;
    if (!transaction || transaction->isCompleted())
        transaction = newShowAssetTransactionWithOriginatingSceneController(currentSceneController(), std::nullopt);
    auto presenter = m_bookFlowController;
    transaction->commit([presenter, transaction, assetID] {
        presenter->showAssetWithTransaction(transaction, assetID, nullptr, OsDictionary { { "assetLogID", assetID } }, nullptr);
    });
    return true;
}

std::vector<std::shared_ptr<MWUIWelcomeScreenItem>> RDAppSceneManager::welcomeItems() const
{
    if (m_welcomeItemsProvider)
        return m_welcomeItemsProvider();
    return { RDWelcomeGDPRItem::create(), RDWelcomeNotificationWarmingItem::create() };
}

void RDAppSceneManager::setWelcomeItemsProviderForTesting(std::function<std::vector<std::shared_ptr<MWUIWelcomeScreenItem>>()> provider)
{
    m_welcomeItemsProvider = std::move(provider);
}

void RDAppSceneManager::setupWelcomeScreenWithPresenterIfNeeded(std::shared_ptr<RDSceneController> const& presenter)
{
    if (m_welcomePresenter.lock() || m_launchCoordinator->appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchConditionLaunching))
        return;
    RDAppSceneManagerDetail::log().notice("_setupWelcomeScreenWithPresenterIfNeeded: welcomePresenter: {}",
        OsPublic(presenter ? presenter->className() : std::string("(null)")));
    bool isRTL = OsDevice::layoutDirection() == OsUserInterfaceLayoutDirection::RightToLeft;
    m_welcomeScreenManager = RDWelcomeScreenManager::create(welcomeItems(), isRTL);
    m_welcomePresenter = presenter;
    if (presenter && !OsApplication::sharedApplication()->launchedToTest() && m_welcomeScreenManager->moreScreensComing())
        presenter->presentWelcomeViewController(m_welcomeScreenManager->navigationController());
    m_launchCoordinator->signalConditionSatisfied(RDAppLaunchConditionWelcomeItemsReady);
}

void RDAppSceneManager::welcomePresenterDidDisconnect(std::shared_ptr<RDSceneController> const& presenter)
{
    if (m_welcomeScreenManager && m_welcomePresenter.lock() == presenter)
        m_welcomePresenter.reset();
}

void RDAppSceneManager::showMainViewControllerOrWelcomeScreen()
{
    if (m_welcomeScreenManager)
        return showMainViewControllerOrWelcomeScreenNow();
    auto mask = RDAppLaunchConditionMaskFor(RDAppLaunchConditionInitialWindowSceneDidConnect)
        | RDAppLaunchConditionMaskFor(RDAppLaunchConditionWelcomeItemsReady);
    m_launchCoordinator->appLaunchCoordinatorOnConditionMask(mask, [weak = weakAs<RDAppSceneManager>()](bool) {
        if (auto self = weak.lock())
            self->showMainViewControllerOrWelcomeScreenNow();
    });
}

void RDAppSceneManager::showMainViewControllerOrWelcomeScreenNow()
{
    if (m_showingMainViewController)
        return;
    m_showingMainViewController = true;
    RDAppSceneManagerDetail::log().notice("_showMainViewControllerOrWelcomeScreenNow");
    RDAppSceneManagerDetail::trace(66);
    // Until the main screen is decided, current-book notices describe the
    // launch's own restoring, not a book the person opened.
    auto endIgnoringCurrentBook = [](RDAppSceneManager& self) {
        RDAppSceneManagerDetail::trace(67);
        if (self.m_minifiedFlowController)
            self.m_minifiedFlowController->setShouldIgnoreCurrentBookNotifications(false);
    };
    auto manager = m_welcomeScreenManager;
    if (!manager) {
        endIgnoringCurrentBook(*this);
        showMainViewController();
        return openLastKnownBookIfNeeded(true);
    }
    manager->runWithCompletion([weak = weakAs<RDAppSceneManager>(), endIgnoringCurrentBook](std::optional<std::string> tabIdentifier) {
        auto self = weak.lock();
        if (!self)
            return;
        endIgnoringCurrentBook(*self);
        if (tabIdentifier)
            RDAppSceneManagerDetail::log().notice("welcome flow chose the tab {}", OsPublic(*tabIdentifier));
        self->showMainViewController();
        self->openLastKnownBookIfNeeded(!tabIdentifier.has_value());
    });
}

void RDAppSceneManager::openLastKnownBookIfNeeded(bool reopen)
{
    // Under the test harness only when the test asks for it; otherwise
    // unless another display is about to show a book of its own.
    bool wanted = true;
    if (OsApplication::sharedApplication()->launchedToTest()) {
        auto testType = OsUserDefaults::standardUserDefaults()->objectForKey("booksExtendedLaunchTestType");
        wanted = testType.isNumber() && testType.integerValue() == 1;
    } else if (auto delegate = RDAppDelegate::delegate()) {
        wanted = !delegate->suppressOpenLastBook();
    }
    if (!reopen || !wanted)
        return;
    auto transaction = m_initialUserTransaction;
    if (!RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID())
        return;
    m_launchCoordinator->appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMaskFor(RDAppLaunchConditionInitialWindowSceneDidConnect),
        [weak = weakAs<RDAppSceneManager>(), transaction](bool) {
            auto self = weak.lock();
            auto primary = self ? self->primarySceneController() : nullptr;
            if (!primary || !primary->scene() || primary->shouldPerformStateRestoration())
                return;
            auto reopening = transaction ? transaction : primary->newShowAssetTransaction();
            if (reopening)
                reopening->setTargetSceneController(primary);
            self->m_bookFlowController->requestOpenLastKnownBookWithTransaction(reopening);
        });
}

void RDAppSceneManager::showMainViewController()
{
    if (auto primary = primarySceneController())
        primary->showMainViewController();
    auto coordinator = m_launchCoordinator;
    auto weak = weakAs<RDAppSceneManager>();
    coordinator->signalConditionSatisfied(RDAppLaunchConditionLaunching, 3, [weak, coordinator](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        auto criticalHold = self->m_criticalAlertCoordinator->criticalAlertCoordinatorHoldPresentingCriticalAlertAssertion();
        coordinator->signalConditionSatisfied(RDAppLaunchConditionPrepareForLaunchDismissal, [weak, coordinator, criticalHold] {
            coordinator->signalConditionSatisfied(RDAppLaunchConditionLaunchWillDismiss, [weak, coordinator, criticalHold] {
                auto self = weak.lock();
                if (!self)
                    return;
                auto presenter = self->m_welcomePresenter.lock();
                bool animated = self->m_welcomeScreenManager && self->m_welcomeScreenManager->didShowWelcome();
                auto finish = [weak, coordinator, criticalHold] {
                    criticalHold->invalidate();
                    auto self = weak.lock();
                    if (!self)
                        return;
                    self->m_welcomeScreenManager = nullptr;
                    self->m_criticalAlertCoordinator->invokeAfterCriticalAlertDismisses([coordinator] {
                        coordinator->signalConditionSatisfied(RDAppLaunchConditionLaunched);
                    });
                };
                if (presenter)
                    presenter->dismissWelcomeViewController(animated, finish);
                else
                    finish();
            });
        });
    });
}

void RDAppSceneManager::applicationDidDiscardSceneSessions(OsApplication&, std::vector<std::shared_ptr<OsSceneSession>> const& sessions)
{
    m_sceneFlowController->applicationDidDiscardSceneSessions(sessions);
}
