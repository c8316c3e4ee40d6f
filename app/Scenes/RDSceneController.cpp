#include "RDSceneController.h"
#include "RDAnalyticsSessionHost.h"
#include "RDAppAnalyticsManager.h"

#include "HXAnalyticsVisibility.h"
#include "HXAssertionReporting.h"
#include "RDAppDelegate.h"
#include "RDRootBarCoordinator.h"
#include "RDSceneFlowController.h"
#include "RDSceneInfo.h"
#include "RDUserActivityManager.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAppSceneManager.h"
#include "RDRootViewController.h"
#include "RDSceneUtilities.h"
#include "RDLibraryBookshelfCollectionViewController.h"
#include "RDUpgradeViewController.h"

#include "YTAnalyticsController.h"
#include "YTTracker.h"

#include "OsLabel.h"
#include "OsLog.h"
#include "OsSceneSession.h"
#include "OsUserActivity.h"
#include "OsView.h"
#include "OsWindow.h"
#include "OsWindowScene.h"

namespace RDSceneControllerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDSceneController");
    return log;
}

}

std::shared_ptr<RDSceneController> RDSceneController::create(std::weak_ptr<RDAppSceneManager> sceneManager, RDSceneType type)
{
    auto controller = std::shared_ptr<RDSceneController>(new RDSceneController);
    controller->m_sceneManager = std::move(sceneManager);
    controller->m_sceneType = type;
    controller->m_analyticsManager = RDAppAnalyticsManager::create();
    controller->m_analyticsManager->setDelegate(controller->weakAs<RDSceneController>());
    controller->m_analyticsManager->analyticsSetupTracking();
    controller->m_analyticsSessionHost = RDAnalyticsSessionHost::initWithAnalyticsManager(controller->m_analyticsManager);
    return controller;
}

// MARK: - Analytics

std::shared_ptr<YTAnalyticsController> RDSceneController::yt_analyticsController() const
{
    auto controller = m_analyticsManager ? m_analyticsManager->analyticsController() : nullptr;
    if (controller && !controller->delegate())
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "analyticsController.delegate", "");
    if (controller && !controller->applicationTracker())
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "analyticsController.applicationTracker", "");
    return controller;
}

void RDSceneController::sceneWillEnterForeground(std::shared_ptr<OsScene> const&)
{
    if (m_analyticsManager)
        m_analyticsManager->analyticsStartSession();
}

void RDSceneController::sceneDidEnterBackground(std::shared_ptr<OsScene> const&)
{
    analyticsManagerForceEndSessionReason(m_analyticsManager, 1);
}

void RDSceneController::analyticsManagerForceEndSessionReason(std::shared_ptr<RDAppAnalyticsManager> const& manager, int64_t reason)
{
    auto work = [weak = weakAs<RDSceneController>(), manager, reason] {
        auto self = weak.lock();
        if (!self || !manager)
            return;
        auto controller = manager->analyticsController();
        if (auto tracker = controller ? controller->applicationTracker() : nullptr) {
            tracker->popDataEventType(YTSessionEndReasonData::typeName);
            tracker->pushDataEvent(YTSessionEndReasonDataMake(YTEndReasonType { reason }), {}, __FILE__, __LINE__);
        }
        // The window's views are gone for this session; the next one sees
        // them appear again.
        if (auto window = self->window())
            if (auto root = window->rootViewController()) {
                hx_analyticsVisibilitySubtreeWillDisappear(*root);
                hx_analyticsVisibilitySubtreeDidDisappear(*root);
            }
        manager->analyticsEndSession();
    };
    if (OsDispatchQueue::isMainThread())
        work();
    else
        OsDispatchQueue::main()->async(std::move(work));
}

std::shared_ptr<RDLibrary> RDSceneController::analyticsManagerLibrary(RDAppAnalyticsManager&)
{
    auto delegate = RDAppDelegate::delegate();
    return delegate ? delegate->library() : nullptr;
}

std::shared_ptr<RDAppSceneManager> RDSceneController::analyticsManagerSceneManager(RDAppAnalyticsManager&)
{
    return RDAppDelegate::sceneManager();
}

std::shared_ptr<RDSceneController> RDSceneController::analyticsManagerSceneController(RDAppAnalyticsManager&)
{
    return sharedAs<RDSceneController>();
}

void RDSceneController::analyticsManagerForceEndSession(RDAppAnalyticsManager& manager)
{
    analyticsManagerForceEndSessionReason(manager.sharedAs<RDAppAnalyticsManager>(), 3);
}

void RDSceneController::analyticsManagerDidRestoreSession(RDAppAnalyticsManager&)
{
    if (auto manager = m_sceneManager.lock())
        manager->analyticsVisibilityUpdate();
}

std::shared_ptr<RDAppLaunchCoordinating> RDSceneController::appLaunchCoordinator(RDAppAnalyticsManager&)
{
    auto manager = m_sceneManager.lock();
    return manager ? manager->launchCoordinator() : nullptr;
}

void RDSceneController::sceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const& scene,
    std::shared_ptr<OsSceneSession> const& session, OsSceneConnectionOptions const& options)
{
    auto windowScene = std::dynamic_pointer_cast<OsWindowScene>(scene);
    m_scene = windowScene;
    m_session = session;
    auto manager = m_sceneManager.lock();
    auto flow = manager ? manager->sceneFlowController() : nullptr;
    m_shouldPerformStateRestoration = session && session->stateRestorationActivity() && !(flow && flow->isSceneStateRestorationDisabled());
    // The window holding the primary role hosts the root bar.
    if (flow && !m_rootBarCoordinator && flow->primarySceneController().get() == this)
        m_rootBarCoordinator = manager->rootBarCoordinator();
    m_rootViewController = RDRootViewController::create();
    m_rootViewController->setContentViewController(RDUpgradeViewController::create());
    m_window = windowScene ? OsWindow::createWithWindowScene(windowScene) : OsWindow::create();
    m_window->setRootViewController(m_rootViewController);
    m_window->makeKeyAndVisible();
    RDSceneControllerDetail::log().notice("sceneWillConnect: type={} session={}", OsPublic(int64_t(m_sceneType)),
        OsPublic(session ? session->persistentIdentifier() : std::string("nil")));

    if (manager && m_sceneType == RDSceneType::Primary) {
        auto coordinator = manager->launchCoordinator();
        if (!coordinator->appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchConditionPrimaryWindowSceneReadyInSupportedInterfaceOrientation))
            coordinator->signalConditionSatisfied(RDAppLaunchConditionPrimaryWindowSceneReadyInSupportedInterfaceOrientation);
        manager->setupWelcomeScreenWithPresenterIfNeeded(sharedAs<RDSceneController>());
    }
}

void RDSceneController::sceneDidDisconnect(std::shared_ptr<OsScene> const&)
{
    m_scene.reset();
    if (auto manager = m_sceneManager.lock())
        manager->welcomePresenterDidDisconnect(sharedAs<RDSceneController>());
}

void RDSceneController::sceneOpenURLContexts(std::shared_ptr<OsScene> const&, std::vector<OsOpenURLContext> const& contexts)
{
    auto delegate = RDAppDelegate::delegate();
    if (!delegate)
        return;
    for (auto const& context : contexts)
        delegate->applicationOpenURLOptionsSceneController(context.url, RDSceneUtilities::URLContextOpenURLOptions(context),
            sharedAs<RDSceneController>());
}

std::shared_ptr<OsUserActivity> RDSceneController::stateRestorationActivityForScene(std::shared_ptr<OsScene> const&)
{
    auto manager = m_sceneManager.lock();
    if (manager && manager->sceneFlowController()->isSceneStateRestorationDisabled())
        return nullptr;
    if (m_sceneType == RDSceneType::AccountInformation)
        return OsUserActivity::create(RDSceneStateRestorationForAccountInfoActivityType);
    auto activity = OsUserActivity::create(m_sceneType == RDSceneType::EndOfBook ? RDSceneStateRestorationForEndOfBookActivityType
                                                                                   : RDSceneStateRestorationActivityType);
    activity->setUserInfo(dataForStateRestoration());
    return activity;
}

OsDictionary RDSceneController::dataForStateRestoration() const
{
    OsDictionary data { { RDSceneInfoIsAudiobookKey, m_openBookAssetID && m_openBookIsAudiobook },
        { RDSceneInfoIsSupplementalContentKey, false } };
    // A book window that has not opened its book yet stands for its request.
    auto book = m_openBookAssetID;
    if (!book && m_sceneType == RDSceneType::Book)
        book = m_requestAssetID;
    if (book)
        data.set(HXContinuationActivityAssetIDKey, *book);
    return data;
}

std::shared_ptr<RDSceneInfo> RDSceneController::sceneInfo() const
{
    auto scene = this->scene();
    if (!scene)
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "self.scene", "sceneInfo of a window without a scene");
    auto info = RDSceneInfo::initWithSceneSession(scene ? scene->session() : session(), dataForStateRestoration());
    info->setSceneController(std::const_pointer_cast<RDSceneController>(sharedAs<RDSceneController>()));
    return info;
}

std::shared_ptr<RDSceneInfo> RDSceneController::sceneInfoFromSceneSession(std::shared_ptr<OsSceneSession> const& session)
{
    OsDictionary userData;
    if (auto manager = RDAppDelegate::sceneManager())
        userData = manager->sceneFlowController()->lastKnownStateRestorationUserInfoForSceneSession(session).value_or(OsDictionary {});
    return RDSceneInfo::initWithSceneSession(session, std::move(userData));
}

void RDSceneController::handleCreateSceneUserActivityWhenReady(std::shared_ptr<OsUserActivity> const& activity)
{
    if (!activity)
        return;
    if (auto assetID = activity->userInfo().find(HXContinuationActivityAssetIDKey); assetID && assetID->isString())
        m_requestAssetID = assetID->stringValue();
}

void RDSceneController::setupPlaceholderWindow()
{
    if (m_window)
        return;
    m_rootViewController = RDRootViewController::create();
    m_rootViewController->setContentViewController(RDUpgradeViewController::create());
    m_window = OsWindow::create();
    m_window->setRootViewController(m_rootViewController);
}

void RDSceneController::sceneWillContinueUserActivityWithType(std::shared_ptr<OsScene> const&, std::string const& type)
{
    if (type == RDSceneStateRestorationActivityType || type == RDSceneStateRestorationForAccountInfoActivityType
        || type == RDSceneStateRestorationForEndOfBookActivityType || type == RDAccountInfoSceneActivityType
        || type == RDEndOfBookSceneActivityType)
        return;
    RDUserActivityManager::sharedInstance()->willContinueActivityWithType(type, sharedAs<RDSceneController>());
}

void RDSceneController::sceneContinueUserActivity(std::shared_ptr<OsScene> const& scene, std::shared_ptr<OsUserActivity> const& activity)
{
    if (!activity)
        return;
    auto const& type = activity->activityType();
    bool restoration = type == RDSceneStateRestorationActivityType || type == RDSceneStateRestorationForAccountInfoActivityType
        || type == RDSceneStateRestorationForEndOfBookActivityType;
    if (restoration) {
        // A restored book window stands for the book it showed; the request
        // is finished once the restored state is in place.
        if (m_sceneType == RDSceneType::Book && !m_requestAssetID)
            handleCreateSceneUserActivityWhenReady(activity);
        OsDispatchQueue::main()->async([manager = m_sceneManager, weakScene = std::weak_ptr<OsScene>(scene)] {
            auto sceneManager = manager.lock();
            auto connected = weakScene.lock();
            if (sceneManager && connected)
                sceneManager->sceneFlowController()->didFinishSceneStateRestoration(connected);
        });
        return;
    }
    if (type == RDAccountInfoSceneActivityType || type == RDEndOfBookSceneActivityType)
        return;
    if (type == HXContinuationActivityReadBookType && m_sceneType == RDSceneType::Book && !m_requestAssetID)
        handleCreateSceneUserActivityWhenReady(activity);
    RDUserActivityManager::sharedInstance()->continueActivity(activity, sharedAs<RDSceneController>());
}

void RDSceneController::windowScenePerformActionForShortcutItem(std::shared_ptr<OsWindowScene> const&, OsApplicationShortcutItem const& item,
    std::function<void(bool)> completionHandler)
{
    if (auto delegate = RDAppDelegate::delegate())
        return delegate->performActionForShortcutItemSceneController(item, sharedAs<RDSceneController>(), std::move(completionHandler));
    if (completionHandler)
        completionHandler(false);
}

std::shared_ptr<HXTransaction> RDSceneController::newShowURLTransaction()
{
    auto manager = m_sceneManager.lock();
    return manager ? manager->newShowURLTransactionWithOriginatingSceneController(sharedAs<RDSceneController>(), std::nullopt) : nullptr;
}

std::shared_ptr<HXTransaction> RDSceneController::newShowAssetTransaction()
{
    auto manager = m_sceneManager.lock();
    return manager ? manager->newShowAssetTransactionWithOriginatingSceneController(sharedAs<RDSceneController>(), std::nullopt) : nullptr;
}

std::shared_ptr<OsViewController> RDSceneController::mainViewControllerForModalPresenting() const
{
    std::shared_ptr<OsViewController> top = m_rootViewController;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void RDSceneController::presentViewController(std::shared_ptr<OsViewController> const& viewController, bool animated,
    std::function<void()> completion)
{
    if (auto presenter = mainViewControllerForModalPresenting())
        presenter->presentViewController(viewController, animated, std::move(completion));
}

void RDSceneController::showMainViewController()
{
    if (!m_rootViewController)
        return;
    auto content = m_rootViewController->contentViewController();
    if (std::dynamic_pointer_cast<RDLibraryBookshelfCollectionViewController>(content))
        return;
    auto shelf = RDLibraryBookshelfController::allBooksViewController();
    shelf->setTransactionFactory([weak = weakAs<RDSceneController>()]() -> std::shared_ptr<HXTransaction> {
        auto self = weak.lock();
        return self ? self->newShowAssetTransaction() : nullptr;
    });
    m_rootViewController->setContentViewController(shelf);
}

void RDSceneController::presentWelcomeViewController(std::shared_ptr<OsViewController> const& viewController)
{
    m_welcomeViewController = viewController;
    presentViewController(viewController, false, nullptr);
}

void RDSceneController::dismissWelcomeViewController(bool animated, std::function<void()> completion)
{
    auto welcome = std::move(m_welcomeViewController);
    if (!welcome || !welcome->presentingViewController()) {
        if (completion)
            completion();
        return;
    }
    welcome->presentingViewController()->dismissViewController(animated, std::move(completion));
}

std::vector<std::shared_ptr<OsViewController>> RDSceneController::presenterViewControllersConformingToProtocol(
    std::function<bool(OsViewController const&)> const& conforms) const
{
    std::vector<std::shared_ptr<OsViewController>> found;
    std::function<void(std::shared_ptr<OsViewController> const&)> visit = [&](std::shared_ptr<OsViewController> const& controller) {
        if (!controller)
            return;
        if (conforms(*controller))
            found.push_back(controller);
        for (auto const& child : controller->childViewControllers())
            visit(child);
        visit(controller->presentedViewController());
    };
    visit(m_rootViewController);
    return found;
}
