#include "RDSceneController.h"

#include "RDAppDelegate.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAppSceneManager.h"
#include "RDRootViewController.h"
#include "RDSceneUtilities.h"
#include "RDUpgradeViewController.h"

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

// The library's main view until the bookshelf takes its place.
class RDLibraryPlaceholderViewController : public OsViewController {
public:
    static std::shared_ptr<RDLibraryPlaceholderViewController> create()
    {
        return std::shared_ptr<RDLibraryPlaceholderViewController>(new RDLibraryPlaceholderViewController);
    }
    void viewDidLoad() override
    {
        view()->setAccessibilityIdentifier("RDLibraryMainView");
        auto label = OsLabel::create("Library");
        label->setAccessibilityIdentifier("RDLibraryTitle");
        view()->addSubview(label);
    }
    std::string className() const override { return "RDLibraryViewController"; }

private:
    RDLibraryPlaceholderViewController() = default;
};
}

std::shared_ptr<RDSceneController> RDSceneController::create(std::weak_ptr<RDAppSceneManager> sceneManager, RDSceneType type)
{
    auto controller = std::shared_ptr<RDSceneController>(new RDSceneController);
    controller->m_sceneManager = std::move(sceneManager);
    controller->m_sceneType = type;
    return controller;
}

void RDSceneController::sceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const& scene,
    std::shared_ptr<OsSceneSession> const& session, OsSceneConnectionOptions const& options)
{
    auto windowScene = std::dynamic_pointer_cast<OsWindowScene>(scene);
    m_scene = windowScene;
    m_session = session;
    m_rootViewController = RDRootViewController::create();
    m_rootViewController->setContentViewController(RDUpgradeViewController::create());
    m_window = windowScene ? OsWindow::createWithWindowScene(windowScene) : OsWindow::create();
    m_window->setRootViewController(m_rootViewController);
    m_window->makeKeyAndVisible();
    RDSceneControllerDetail::log().notice("sceneWillConnect: type={} session={}", OsPublic(int64_t(m_sceneType)),
        OsPublic(session ? session->persistentIdentifier() : std::string("nil")));

    auto manager = m_sceneManager.lock();
    if (manager && m_sceneType == RDSceneType::Primary) {
        auto coordinator = manager->launchCoordinator();
        if (!coordinator->appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchConditionPrimaryWindowSceneReadyInSupportedInterfaceOrientation))
            coordinator->signalConditionSatisfied(RDAppLaunchConditionPrimaryWindowSceneReadyInSupportedInterfaceOrientation);
        manager->setupWelcomeScreenWithPresenterIfNeeded(sharedAs<RDSceneController>());
    }
    if (!options.urlContexts.empty())
        sceneOpenURLContexts(scene, options.urlContexts);
}

void RDSceneController::sceneDidDisconnect(std::shared_ptr<OsScene> const&)
{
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
    char const* type = RDSceneStateRestorationActivityType;
    if (m_sceneType == RDSceneType::AccountInformation)
        type = RDSceneStateRestorationForAccountInfoActivityType;
    else if (m_sceneType == RDSceneType::EndOfBook)
        type = RDSceneStateRestorationForEndOfBookActivityType;
    auto activity = OsUserActivity::create(type);
    activity->setUserInfo(OsDictionary { { "sceneType", int64_t(m_sceneType) } });
    return activity;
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
    if (content && content->className() == "RDLibraryViewController")
        return;
    m_rootViewController->setContentViewController(RDSceneControllerDetail::RDLibraryPlaceholderViewController::create());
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
