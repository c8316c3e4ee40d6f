#include "RDAppSceneManager.h"

#include "GZAssertion.h"
#include "RDAppImportCoordinator.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAppOpenInPlaceCoordinator.h"
#include "RDAppURLHandler.h"
#include "RDBookFlowController.h"
#include "RDCriticalAlertCoordinator.h"
#include "RDEngagementManager.h"
#include "RDJSStoreFlowController.h"
#include "RDLibrary.h"
#include "RDLibraryCollectionsFlowController.h"
#include "RDLibraryItemStateProvider.h"
#include "RDSceneFlowController.h"
#include "RDStoreController.h"
#include "RDWelcomeGDPRItem.h"
#include "RDWelcomeNotificationWarmingItem.h"
#include "RDWelcomeScreenManager.h"
#include "ReadingActivityService.h"
#include "ServiceCenter.h"

#include "OsApplication.h"
#include "OsDevice.h"
#include "OsFeatureFlags.h"
#include "OsLog.h"

namespace RDAppSceneManagerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDAppSceneManager");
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
    manager->m_libraryCollectionsFlowController = RDLibraryCollectionsFlowController::create();
    return manager;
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
        self->setupURLHandler();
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
        { "libraryInterface", RDScriptNativeObjectStandIn::create("RDJSALibraryManager") },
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
    std::function<void()> completion)
{
    auto complete = [completion] {
        if (completion)
            completion();
    };
    m_urlHandlingQueue->async([weak = weakAs<RDAppSceneManager>(), url, sourceApplication, annotation, options, transaction, complete] {
        OsDispatchQueue::main()->async([weak, url, sourceApplication, annotation, options, transaction, complete] {
            auto self = weak.lock();
            if (!self || !self->m_urlHandler)
                return complete();
            self->m_urlHandler->handleURL(url, sourceApplication, annotation, true, transaction,
                [weak, url, sourceApplication, options, transaction, complete](bool handled) {
                    auto self = weak.lock();
                    if (!handled && self)
                        self->handleURLNotHandledByURLHandler(url, sourceApplication, options, transaction);
                    complete();
                });
        });
    });
}

void RDAppSceneManager::handleURLNotHandledByURLHandler(OsURL const& url, std::optional<std::string> const& sourceApplication,
    URLHandlingOptions const& options, std::shared_ptr<HXTransaction> const&)
{
    auto& log = RDAppSceneManagerDetail::log();
    if (url.isFileURL() && (options.canImport || options.openInPlace)) {
        log.notice("handleApplicationURL: importing files is not available yet: {}", OsHashed(url.absoluteString()));
        return;
    }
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
    auto manager = m_welcomeScreenManager;
    if (!manager)
        return showMainViewController();
    manager->runWithCompletion([weak = weakAs<RDAppSceneManager>()](std::optional<std::string> tabIdentifier) {
        auto self = weak.lock();
        if (!self)
            return;
        if (tabIdentifier)
            RDAppSceneManagerDetail::log().notice("welcome flow chose the tab {}", OsPublic(*tabIdentifier));
        self->showMainViewController();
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
