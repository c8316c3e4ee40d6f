#include "RDSceneFlowController.h"
#include "RDAssetPresentingViewController.h"
#include "RDLastOpenBookManager.h"

#include "HXAssertionReporting.h"
#include "HXContinuationActivity.h"
#include "RDAppDelegate.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAppSceneManager.h"
#include "RDRootBarCoordinator.h"
#include "RDRootViewController.h"
#include "RDRoutingWindowSceneDelegate.h"
#include "RDSceneInfo.h"
#include "RDSceneUtilities.h"

#include "OsApplication.h"
#include "OsLog.h"
#include "OsScene.h"
#include "OsSceneSession.h"
#include "OsUserActivity.h"
#include "OsUserDefaults.h"
#include "OsViewController.h"
#include "OsWindow.h"
#include "OsWindowScene.h"

#include <set>

namespace RDSceneFlowControllerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "Scene");
    return log;
}

bool isForeground(std::shared_ptr<OsScene> const& scene)
{
    auto state = scene ? scene->activationState() : OsSceneActivationState::Unattached;
    return state == OsSceneActivationState::ForegroundActive || state == OsSceneActivationState::ForegroundInactive;
}

bool hasActivityOfType(OsSceneConnectionOptions const& options, char const* type)
{
    return RDSceneUtilities::connectionOptionsHasActivityType(options, type);
}

std::string stateRestorationType(std::shared_ptr<OsSceneSession> const& session)
{
    auto activity = session ? session->stateRestorationActivity() : nullptr;
    return activity ? activity->activityType() : std::string();
}
}

std::shared_ptr<RDSceneFlowController> RDSceneFlowController::create(std::shared_ptr<RDAppLaunchCoordinator> launchCoordinator,
    std::shared_ptr<RDCriticalAlertCoordinator> criticalAlertCoordinator, std::weak_ptr<RDAppSceneManager> sceneManager)
{
    auto controller = std::shared_ptr<RDSceneFlowController>(new RDSceneFlowController);
    controller->m_launchCoordinator = std::move(launchCoordinator);
    controller->m_criticalAlertCoordinator = std::move(criticalAlertCoordinator);
    controller->m_sceneManager = std::move(sceneManager);
    return controller;
}

std::shared_ptr<RDSceneController> RDSceneFlowController::makeController(RDSceneType type)
{
    return RDSceneController::create(m_sceneManager, type);
}

std::shared_ptr<RDSceneController> RDSceneFlowController::primarySceneController()
{
    if (!m_primarySceneController)
        m_primarySceneController = makeController(RDSceneType::Primary);
    return m_primarySceneController;
}

std::shared_ptr<RDSceneController> RDSceneFlowController::accountSceneController()
{
    if (!m_accountSceneController)
        m_accountSceneController = makeController(RDSceneType::AccountInformation);
    return m_accountSceneController;
}

std::shared_ptr<RDSceneController> RDSceneFlowController::endOfBookSceneController()
{
    if (!m_endOfBookSceneController)
        m_endOfBookSceneController = makeController(RDSceneType::EndOfBook);
    return m_endOfBookSceneController;
}

// MARK: - Routing

bool RDSceneFlowController::connectionOptionActionsPreferredOverStateRestoration(OsSceneConnectionOptions const& options)
{
    return options.shortcutItem || !options.urlContexts.empty() || !options.userActivities.empty();
}

bool RDSceneFlowController::isStateRestorationAndCanRestoreToAuxiliaryScene(std::shared_ptr<OsSceneSession> const& session) const
{
    if (!session || !session->stateRestorationActivity())
        return false;
    auto info = RDSceneController::sceneInfoFromSceneSession(session);
    return info->supportsOpeningToAuxiliaryScene();
}

void RDSceneFlowController::setupSizeRestrictionsForWindowScene(std::shared_ptr<OsWindowScene> const& scene, RDSceneType type)
{
    if (!scene)
        return;
    auto& restrictions = scene->sizeRestrictions();
    switch (type) {
    case RDSceneType::Book:
    case RDSceneType::EndOfBook:
        restrictions.minimumSize = OsSize { 801, 530 };
        break;
    case RDSceneType::AccountInformation:
        restrictions.minimumSize = OsSize { 450, 450 };
        restrictions.maximumSize = OsSize { 450, 450 };
        break;
    default:
        restrictions.minimumSize = OsSize { 1001, 530 };
        break;
    }
}

void RDSceneFlowController::routeSceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const& scene,
    std::shared_ptr<OsSceneSession> const& session, OsSceneConnectionOptions const& options)
{
    using namespace RDSceneFlowControllerDetail;
    HX_CHECK_MAIN_THREAD();
    auto windowScene = std::dynamic_pointer_cast<OsWindowScene>(scene);
    auto identifier = session ? session->persistentIdentifier() : std::string();
    log().info("route scene willConnectToSession: sceneIdentifier={}, sceneDelegate={}, connectionOptions={}", OsPublic(identifier),
        OsPublic(scene ? scene->delegateDescription() : std::string("nil")), OsPublic(options.description()));

    bool multiWindow = RDSceneUtilities::hasMultiWindowEnabled();
    if (multiWindow) {
        for (auto const& activity : options.userActivities) {
            if (activity && activity->activityType() == HXContinuationActivityReadBookType)
                m_pendingUserActivitiesMap[identifier] = activity;
        }
    }
    bool pendingActivity = m_pendingUserActivitiesMap.count(identifier) > 0;
    auto restorationType = stateRestorationType(session);
    bool account = hasActivityOfType(options, RDAccountInfoSceneActivityType) || restorationType == RDSceneStateRestorationForAccountInfoActivityType;
    bool endOfBook = hasActivityOfType(options, RDEndOfBookSceneActivityType) || restorationType == RDSceneStateRestorationForEndOfBookActivityType;

    bool requested = !m_pendingBookSceneRequestAssetIDs.empty() || pendingActivity;
    size_t waiting = m_pendingPrimarySceneCompletionBlocks.size();
    bool actionsFirst = connectionOptionActionsPreferredOverStateRestoration(options);
    bool restorableAsBook = isStateRestorationAndCanRestoreToAuxiliaryScene(session) && !actionsFirst && multiWindow;

    std::shared_ptr<RDSceneController> controller;
    if (account)
        controller = accountSceneController();
    else if (endOfBook)
        controller = endOfBookSceneController();
    else if (requested || primarySceneController()->scene() || (restorableAsBook && waiting == 0))
        controller = makeController(RDSceneType::Book);
    else
        controller = primarySceneController();

    setupSizeRestrictionsForWindowScene(windowScene, controller->sceneType());
    if (auto routing = scene ? std::dynamic_pointer_cast<RDRoutingWindowSceneDelegate>(scene->delegate()) : nullptr)
        routing->setSceneController(controller);
    controller->sceneWillConnectToSessionOptions(scene, session, options);
    if (actionsFirst && controller->rootBarCoordinator())
        controller->setShouldPerformStateRestoration(false);

    if (controller->sceneType() == RDSceneType::Book) {
        auto controllers = m_bookSceneControllers;
        controllers.push_back(controller);
        m_bookSceneControllers = std::move(controllers);
        consumePendingBookSceneRequestAssetID(controller);
        if (auto found = m_pendingUserActivitiesMap.find(identifier); found != m_pendingUserActivitiesMap.end()) {
            auto activity = found->second;
            m_pendingUserActivitiesMap.erase(found);
            controller->handleCreateSceneUserActivityWhenReady(activity);
        }
    }
    handleSceneConnectionOptionsActions(options, controller);
    if (controller->shouldPerformStateRestoration() && session && session->stateRestorationActivity()) {
        auto activity = session->stateRestorationActivity();
        controller->sceneWillContinueUserActivityWithType(scene, activity->activityType());
        controller->sceneContinueUserActivity(scene, activity);
    } else {
        finishSceneRequest(scene);
    }
}

void RDSceneFlowController::handleSceneConnectionOptionsActions(OsSceneConnectionOptions const& options,
    std::shared_ptr<RDSceneController> const& controller)
{
    RDSceneFlowControllerDetail::log().notice("Incoming scene connection: {}", OsPublic(options.description()));
    auto scene = controller->scene();
    if (options.shortcutItem)
        controller->windowScenePerformActionForShortcutItem(scene, *options.shortcutItem, [](bool) { });
    if (!options.urlContexts.empty())
        controller->sceneOpenURLContexts(scene, options.urlContexts);
    for (auto const& activity : options.userActivities) {
        if (!activity)
            continue;
        controller->sceneWillContinueUserActivityWithType(scene, activity->activityType());
        controller->sceneContinueUserActivity(scene, activity);
    }
}

void RDSceneFlowController::didFinishSceneStateRestoration(std::shared_ptr<OsScene> const& scene)
{
    finishSceneRequest(scene);
}

void RDSceneFlowController::consumePendingBookSceneRequestAssetID(std::shared_ptr<RDSceneController> const& controller)
{
    if (m_pendingBookSceneRequestAssetIDs.empty())
        return;
    controller->setRequestAssetID(m_pendingBookSceneRequestAssetIDs.front());
    m_pendingBookSceneRequestAssetIDs.erase(m_pendingBookSceneRequestAssetIDs.begin());
}

void RDSceneFlowController::finishSceneRequest(std::shared_ptr<OsScene> const& scene)
{
    auto controller = sceneControllerForScene(scene);
    if (controller && controller->sceneType() == RDSceneType::Book)
        consumePendingBookSceneRequestAssetID(controller);
    flushPendingSceneRequestCompletion(scene);
}

void RDSceneFlowController::flushPendingSceneRequestCompletion(std::shared_ptr<OsScene> const& scene)
{
    if (!scene)
        return;
    auto flush = [](std::vector<SceneCompletion>& pending, std::shared_ptr<RDSceneController> const& controller) {
        auto blocks = std::exchange(pending, {});
        for (auto const& block : blocks)
            block(controller);
    };
    if (m_primarySceneController && m_primarySceneController->scene() == scene)
        return flush(m_pendingPrimarySceneCompletionBlocks, m_primarySceneController);
    if (m_accountSceneController && m_accountSceneController->scene() == scene)
        return flush(m_pendingAccountSceneCompletionBlocks, m_accountSceneController);
    if (m_endOfBookSceneController && m_endOfBookSceneController->scene() == scene)
        return flush(m_pendingEndOfBookSceneCompletionBlocks, m_endOfBookSceneController);
    auto controller = sceneControllerForScene(scene);
    if (!controller)
        return;
    auto assetID = controller->scene() ? controller->sceneInfo()->openBookAssetID() : std::nullopt;
    if (!assetID)
        return;
    auto found = m_pendingBookSceneCompletionBlocksByAssetID.find(*assetID);
    if (found == m_pendingBookSceneCompletionBlocksByAssetID.end())
        return;
    auto blocks = std::move(found->second);
    m_pendingBookSceneCompletionBlocksByAssetID.erase(found);
    for (auto const& block : blocks)
        block(controller);
}

void RDSceneFlowController::handleErrorForCompletionBlocks(std::vector<SceneCompletion>& pending)
{
    auto blocks = std::exchange(pending, {});
    for (auto const& block : blocks)
        block(nullptr);
}

void RDSceneFlowController::didDisconnectScene(std::shared_ptr<OsScene> const& scene)
{
    auto identifier = scene && scene->session() ? scene->session()->persistentIdentifier() : std::string();
    RDSceneFlowControllerDetail::log().info("didDisconnectScene: sceneIdentifier={}, sceneDelegate={}", OsPublic(identifier),
        OsPublic(scene ? scene->delegateDescription() : std::string("nil")));
    // The controller has already let go of the scene: flush by the controller
    // that the routing gave it.
    std::shared_ptr<RDSceneController> controller;
    if (auto routing = scene ? std::dynamic_pointer_cast<RDRoutingWindowSceneDelegate>(scene->delegate()) : nullptr)
        controller = routing->sceneController();
    auto flush = [](std::vector<SceneCompletion>& pending, std::shared_ptr<RDSceneController> const& c) {
        auto blocks = std::exchange(pending, {});
        for (auto const& block : blocks)
            block(c);
    };
    if (controller && controller == m_primarySceneController)
        flush(m_pendingPrimarySceneCompletionBlocks, controller);
    else if (controller && controller == m_accountSceneController)
        flush(m_pendingAccountSceneCompletionBlocks, controller);
    else if (controller && controller == m_endOfBookSceneController)
        flush(m_pendingEndOfBookSceneCompletionBlocks, controller);
    else if (controller) {
        auto data = controller->dataForStateRestoration();
        if (auto assetID = data.find(HXContinuationActivityAssetIDKey); assetID && assetID->isString()) {
            auto found = m_pendingBookSceneCompletionBlocksByAssetID.find(assetID->stringValue());
            if (found != m_pendingBookSceneCompletionBlocksByAssetID.end()) {
                auto blocks = std::move(found->second);
                m_pendingBookSceneCompletionBlocksByAssetID.erase(found);
                for (auto const& block : blocks)
                    block(controller);
            }
        }
    }
    if (controller && controller != m_primarySceneController) {
        std::vector<std::shared_ptr<RDSceneController>> remaining;
        for (auto const& book : m_bookSceneControllers) {
            if (book != controller && book->scene() != scene)
                remaining.push_back(book);
        }
        m_bookSceneControllers = std::move(remaining);
    }
}

// MARK: - Look-ups

void RDSceneFlowController::enumerateSceneController(SceneControllerBlock const& block, bool includeHidden)
{
    bool stop = false;
    auto visit = [&](std::shared_ptr<RDSceneController> const& controller) {
        if (stop || !controller || (!includeHidden && !controller->scene()))
            return;
        block(controller, stop);
    };
    visit(primarySceneController());
    auto books = m_bookSceneControllers;
    for (auto const& controller : books)
        visit(controller);
}

void RDSceneFlowController::enumerateSceneInfo(SceneInfoBlock const& block)
{
    std::set<std::string> seen;
    bool stop = false;
    enumerateSceneController([&](std::shared_ptr<RDSceneController> const& controller, bool& stopControllers) {
        auto scene = controller->scene();
        auto session = scene ? scene->session() : nullptr;
        if (!session)
            return;
        seen.insert(session->persistentIdentifier());
        block(controller->sceneInfo(), stop);
        stopControllers = stop;
    }, false);
    if (stop)
        return;
    for (auto const& session : OsApplication::sharedApplication()->openSessions()) {
        if (session->role() != OsWindowSceneSessionRoleApplication || seen.count(session->persistentIdentifier()))
            continue;
        block(RDSceneController::sceneInfoFromSceneSession(session), stop);
        if (stop)
            return;
    }
}

std::shared_ptr<RDSceneInfo> RDSceneFlowController::sceneInfoPresentingAssetID(std::string const& assetID)
{
    std::shared_ptr<RDSceneInfo> answer;
    enumerateSceneInfo([&](std::shared_ptr<RDSceneInfo> const& info, bool& stop) {
        if (info->openBookAssetID() == assetID) {
            answer = info;
            stop = true;
        }
    });
    return answer;
}

void RDSceneFlowController::destroySceneForAssetID(std::string const& assetID)
{
    auto info = sceneInfoPresentingAssetID(assetID);
    RDSceneUtilities::sharedInstance()->destroySceneWithSceneSession(info ? info->sceneSession() : nullptr, 1);
}

std::shared_ptr<RDSceneController> RDSceneFlowController::currentSceneController()
{
    auto isKey = [](std::shared_ptr<RDSceneController> const& controller) {
        auto scene = controller ? controller->scene() : nullptr;
        return scene && scene->isKeyWindowScene();
    };
    auto answer = m_lastCurrentSceneController.lock();
    if (!isKey(answer)) {
        answer = nullptr;
        enumerateSceneController([&](std::shared_ptr<RDSceneController> const& controller, bool& stop) {
            if (isKey(controller)) {
                answer = controller;
                stop = true;
            }
        }, false);
    }
    if (!answer) {
        RDSceneFlowControllerDetail::log().info("keyWindowScene not found. Returning a sceneController as fallback.");
        if (primarySceneController()->scene())
            answer = primarySceneController();
        else if (!m_bookSceneControllers.empty())
            answer = m_bookSceneControllers.front();
    }
    m_lastCurrentSceneController = answer;
    return answer;
}

std::shared_ptr<RDSceneController> RDSceneFlowController::anySceneController()
{
    for (auto const& controller : { currentSceneController(), endOfBookSceneController(), accountSceneController() }) {
        if (controller && controller->scene())
            return controller;
    }
    return nullptr;
}

std::shared_ptr<RDSceneController> RDSceneFlowController::defaultSceneControllerForTransaction(std::shared_ptr<HXTransaction> const& transaction)
{
    if (transaction) {
        if (auto target = std::dynamic_pointer_cast<RDSceneController>(transaction->targetSceneController()))
            return target;
        if (!transaction->targetSceneController()) {
            if (auto origin = std::dynamic_pointer_cast<RDSceneController>(transaction->originatingSceneController()))
                return origin;
        }
    }
    RDSceneFlowControllerDetail::log().info("sceneController not found in tx. Returning currentSceneController as fallback.");
    return currentSceneController();
}

std::shared_ptr<RDSceneController> RDSceneFlowController::sceneControllerForScene(std::shared_ptr<OsScene> const& scene)
{
    if (!scene)
        return nullptr;
    if (auto routing = std::dynamic_pointer_cast<RDRoutingWindowSceneDelegate>(scene->delegate()))
        return routing->sceneController();
    for (auto const& controller : { m_primarySceneController, m_accountSceneController, m_endOfBookSceneController }) {
        if (controller && controller->scene() == scene)
            return controller;
    }
    for (auto const& controller : m_bookSceneControllers) {
        if (controller->scene() == scene)
            return controller;
    }
    return nullptr;
}

std::shared_ptr<RDSceneController> RDSceneFlowController::sceneControllerForWindow(std::shared_ptr<OsWindow> const& window)
{
    return window ? sceneControllerForScene(window->windowScene()) : nullptr;
}

std::shared_ptr<RDSceneController> RDSceneFlowController::sceneControllerForViewController(std::shared_ptr<OsViewController> const& viewController)
{
    if (!viewController)
        return nullptr;
    if (auto view = viewController->viewIfLoaded()) {
        if (auto controller = sceneControllerForWindow(view->window()))
            return controller;
    }
    // The top of the hierarchy: parents, else presenters.
    auto root = viewController;
    while (true) {
        auto next = root->parentViewController();
        if (!next)
            next = root->presentingViewController();
        if (!next)
            break;
        root = next;
    }
    std::shared_ptr<RDSceneController> answer;
    enumerateSceneController([&](std::shared_ptr<RDSceneController> const& controller, bool& stop) {
        auto window = controller->window();
        if (window && window->rootViewController() == root) {
            answer = controller;
            stop = true;
        }
    }, true);
    return answer;
}

std::shared_ptr<RDSceneController> RDSceneFlowController::sceneControllerForSceneTypeAssetID(RDSceneType type, std::string const& assetID)
{
    switch (type) {
    case RDSceneType::Book:
        for (auto const& controller : m_bookSceneControllers) {
            RDSceneFlowControllerDetail::log().info("sceneControllerForSceneType with assetID={}", OsPrivate(assetID));
            if (controller->scene() && controller->sceneInfo()->openBookAssetID() == assetID)
                return controller;
        }
        return nullptr;
    case RDSceneType::Primary: return primarySceneController();
    case RDSceneType::AccountInformation: return accountSceneController();
    case RDSceneType::EndOfBook: return endOfBookSceneController();
    }
    return nullptr;
}

// MARK: - Requests

void RDSceneFlowController::requestTabBarSceneController(SceneCompletion completion)
{
    m_launchCoordinator->appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMaskFor(RDAppLaunchConditionInitialWindowSceneDidConnect),
        [weak = weakAs<RDSceneFlowController>(), completion = std::move(completion)](bool) {
            auto self = weak.lock();
            if (!self) {
                if (completion)
                    completion(nullptr);
                return;
            }
            auto primary = self->primarySceneController();
            if (!primary->window())
                primary->setupPlaceholderWindow();
            if (completion)
                completion(primary);
        });
}

void RDSceneFlowController::requestPrimaryOrBookScene(SceneCompletion completion)
{
    auto current = currentSceneController();
    if (current && current->sceneType() == RDSceneType::Book) {
        if (auto assetID = current->scene() ? current->sceneInfo()->openBookAssetID() : current->requestAssetID())
            return requestBookSceneWithAssetID(*assetID, std::move(completion));
    }
    requestPrimaryScene(std::move(completion));
}

std::shared_ptr<OsSceneSession> RDSceneFlowController::existingSceneSessionForPrimaryScene()
{
    std::shared_ptr<OsSceneSession> session;
    auto primary = primarySceneController();
    enumerateSceneInfo([&](std::shared_ptr<RDSceneInfo> const& info, bool& stop) {
        auto controller = info->sceneController();
        if ((controller && controller == primary) || !info->supportsOpeningToAuxiliaryScene()) {
            session = info->sceneSession();
            stop = true;
        }
    });
    return session;
}

void RDSceneFlowController::requestPrimaryScene(bool bringExistingToFront, SceneCompletion completion)
{
    RDSceneFlowControllerDetail::log().info("requestPrimaryScene");
    if (!completion)
        completion = [](std::shared_ptr<RDSceneController>) { };
    bool multiWindow = RDSceneUtilities::hasMultiWindowEnabled();
    if (!multiWindow) {
        auto current = currentSceneController();
        if (current && current != primarySceneController() && canReparentRootBar())
            reparentRootBarTo(current);
    }
    auto scene = primarySceneController()->scene();
    auto waiting = m_pendingPrimarySceneCompletionBlocks.size();
    if (!bringExistingToFront && scene) {
        if (waiting == 0)
            completion(primarySceneController());
        else
            m_pendingPrimarySceneCompletionBlocks.push_back(std::move(completion));
        return;
    }
    m_pendingPrimarySceneCompletionBlocks.push_back(std::move(completion));
    if (waiting != 0)
        return;
    auto session = scene ? scene->session() : existingSceneSessionForPrimaryScene();
    if (multiWindow) {
        RDSceneUtilities::sharedInstance()->requestWindowForSceneSession(session, nullptr,
            [weak = weakAs<RDSceneFlowController>()](OsError const&) {
                // A refused primary request is dropped without answers.
                if (auto self = weak.lock())
                    self->m_pendingPrimarySceneCompletionBlocks.clear();
            });
    }
    if (scene)
        finishSceneRequest(scene);
}

std::shared_ptr<OsSceneSession> RDSceneFlowController::existingBookSceneSessionForRequestAssetID(std::string const& assetID)
{
    std::shared_ptr<OsSceneSession> session;
    enumerateSceneInfo([&](std::shared_ptr<RDSceneInfo> const& info, bool& stop) {
        if (info->openBookAssetID() != assetID)
            return;
        auto controller = info->sceneController();
        if ((controller && controller->sceneType() == RDSceneType::Book) || info->supportsOpeningToAuxiliaryScene()) {
            session = info->sceneSession();
            stop = true;
        }
    });
    return session;
}

void RDSceneFlowController::requestBookSceneWithAssetID(std::string const& assetID, bool bringExistingToFront, SceneCompletion completion)
{
    RDSceneFlowControllerDetail::log().info("requestBookScene with assetID={}", OsPrivate(assetID));
    SceneCompletion wrapper = [assetID, completion = std::move(completion)](std::shared_ptr<RDSceneController> controller) {
        if (controller)
            controller->setRequestAssetID(assetID);
        if (completion)
            completion(controller);
    };
    if (!bringExistingToFront) {
        std::shared_ptr<RDSceneController> existing;
        enumerateSceneInfo([&](std::shared_ptr<RDSceneInfo> const& info, bool& stop) {
            auto controller = info->sceneController();
            if (controller && controller->sceneType() == RDSceneType::Book && controller->requestAssetID() == assetID) {
                existing = controller;
                stop = true;
            }
        });
        if (existing) {
            auto found = m_pendingBookSceneCompletionBlocksByAssetID.find(assetID);
            if (found != m_pendingBookSceneCompletionBlocksByAssetID.end() && !found->second.empty())
                found->second.push_back(std::move(wrapper));
            else
                wrapper(existing);
            return;
        }
    }
    auto& pending = m_pendingBookSceneCompletionBlocksByAssetID[assetID];
    auto waiting = pending.size();
    pending.push_back(std::move(wrapper));
    if (waiting != 0)
        return;
    m_pendingBookSceneRequestAssetIDs.push_back(assetID);
    auto session = existingBookSceneSessionForRequestAssetID(assetID);
    auto scene = session ? std::dynamic_pointer_cast<OsWindowScene>(session->scene()) : nullptr;
    if (RDSceneUtilities::hasMultiWindowEnabled()) {
        std::weak_ptr<OsScene> weakScene = scene;
        RDSceneUtilities::sharedInstance()->requestWindowForSceneSession(session, nullptr,
            [weak = weakAs<RDSceneFlowController>(), weakScene, hadScene = scene != nullptr, assetID](OsError const&) {
                auto self = weak.lock();
                if (!self)
                    return;
                if (hadScene) {
                    if (auto known = weakScene.lock())
                        return self->finishSceneRequest(known);
                }
                self->m_pendingBookSceneCompletionBlocksByAssetID.erase(assetID);
                std::erase(self->m_pendingBookSceneRequestAssetIDs, assetID);
            });
    }
    if (scene)
        finishSceneRequest(scene);
}

void RDSceneFlowController::requestSceneWithAssetID(std::string const& assetID, bool bringExistingToFront, SceneCompletion completion)
{
    bool inPrimary = false;
    auto primary = primarySceneController();
    if (primary->scene()) {
        inPrimary = primary->sceneInfo()->openBookAssetID() == assetID;
    } else {
        enumerateSceneInfo([&](std::shared_ptr<RDSceneInfo> const& info, bool& stop) {
            if (info->openBookAssetID() == assetID && !info->supportsOpeningToAuxiliaryScene()) {
                inPrimary = true;
                stop = true;
            }
        });
    }
    if (inPrimary)
        requestPrimaryScene(bringExistingToFront, std::move(completion));
    else
        requestBookSceneWithAssetID(assetID, bringExistingToFront, std::move(completion));
}

void RDSceneFlowController::requestAccountScene(SceneCompletion completion)
{
    auto waiting = m_pendingAccountSceneCompletionBlocks.size();
    m_pendingAccountSceneCompletionBlocks.push_back(completion ? std::move(completion) : [](std::shared_ptr<RDSceneController>) { });
    if (waiting != 0)
        return;
    auto scene = accountSceneController()->scene();
    auto session = scene ? scene->session() : nullptr;
    RDSceneUtilities::sharedInstance()->requestWindowForSceneSession(session, OsUserActivity::create(RDAccountInfoSceneActivityType),
        [weak = weakAs<RDSceneFlowController>()](OsError const&) {
            if (auto self = weak.lock())
                handleErrorForCompletionBlocks(self->m_pendingAccountSceneCompletionBlocks);
        });
    if (scene)
        finishSceneRequest(scene);
}

void RDSceneFlowController::requestEndOfBookSceneWithOptions(OsDictionary const& options, SceneCompletion completion)
{
    OsDictionary userInfo { { "feedOptions", options } };
    if (!m_currentEndOfBookSceneOptions || !(*m_currentEndOfBookSceneOptions == options)) {
        // Different options: the earlier request is dropped unanswered.
        m_pendingEndOfBookSceneCompletionBlocks.clear();
        m_currentEndOfBookSceneOptions = options;
        endOfBookSceneController()->updateEndOfBookSceneWithUserInfo(userInfo);
    }
    if (!completion)
        completion = [](std::shared_ptr<RDSceneController>) { };
    if (!m_pendingEndOfBookSceneCompletionBlocks.empty()) {
        m_pendingEndOfBookSceneCompletionBlocks.push_back(std::move(completion));
        return;
    }
    m_currentEndOfBookSceneOptions = options;
    m_pendingEndOfBookSceneCompletionBlocks.push_back(std::move(completion));
    auto scene = endOfBookSceneController()->scene();
    auto session = scene ? scene->session() : nullptr;
    auto activity = OsUserActivity::create(RDEndOfBookSceneActivityType);
    activity->setUserInfo(userInfo);
    RDSceneUtilities::sharedInstance()->requestWindowForSceneSession(session, activity, [weak = weakAs<RDSceneFlowController>()](OsError const&) {
        if (auto self = weak.lock())
            handleErrorForCompletionBlocks(self->m_pendingEndOfBookSceneCompletionBlocks);
    });
    if (scene)
        finishSceneRequest(scene);
}

// MARK: - Close types and the root bar

RDSceneCloseType RDSceneFlowController::closeTypeForForegroundedScene()
{
    int count = 0;
    auto answer = RDSceneCloseType::DismissInPlace;
    enumerateSceneController([&](std::shared_ptr<RDSceneController> const& controller, bool& stop) {
        if (!RDSceneFlowControllerDetail::isForeground(controller->scene()))
            return;
        ++count;
        answer = RDSceneCloseType::ForegroundSingle;
        if (count == 2) {
            answer = RDSceneCloseType::ForegroundMultiple;
            stop = true;
        }
    }, false);
    return answer;
}

RDSceneCloseType RDSceneFlowController::closeTypeForSceneController(std::shared_ptr<RDSceneController> const& controller)
{
    if (controller && controller->rootBarCoordinator())
        return RDSceneCloseType::DismissInPlace;
    return canReparentRootBar() ? RDSceneCloseType::AdoptRootBar : RDSceneCloseType::ReturnToPrimaryScene;
}

void RDSceneFlowController::updateAllAssetPresenterCloseStateTypes()
{
    enumerateSceneController([&](std::shared_ptr<RDSceneController> const& controller, bool&) {
        controller->updateCloseTypeState(closeTypeForSceneController(controller));
    }, true);
}

bool RDSceneFlowController::canReparentRootBar()
{
    bool answer = true;
    enumerateSceneInfo([&](std::shared_ptr<RDSceneInfo> const& info, bool& stop) {
        if (!(info->openBookAssetID() && info->supportsOpeningToAuxiliaryScene())) {
            answer = false;
            stop = true;
        }
    });
    return answer;
}

void RDSceneFlowController::reparentRootBarTo(std::shared_ptr<RDSceneController> const& controller)
{
    auto old = primarySceneController();
    if (!controller || controller == old)
        return;
    auto bar = old->rootBarCoordinator();
    std::vector<std::shared_ptr<RDSceneController>> books;
    for (auto const& book : m_bookSceneControllers) {
        if (book != controller)
            books.push_back(book);
    }
    m_primarySceneController = controller;
    if (old->scene() && std::find(books.begin(), books.end(), old) == books.end())
        books.push_back(old);
    m_bookSceneControllers = std::move(books);
    old->setRootBarCoordinator(nullptr);
    controller->setRootBarCoordinator(bar);
    if (bar)
        bar->selectWithIdentifier(RDRootBarItemsProviderReadingNowIdentifier, false);
    updateAllAssetPresenterCloseStateTypes();
}

void RDSceneFlowController::handleCloseAssetForSceneControllerAssetPresentingViewController(std::shared_ptr<RDSceneController> const& controller,
    std::shared_ptr<OsViewController> const& viewController, bool animated)
{
    switch (closeTypeForSceneController(controller)) {
    case RDSceneCloseType::DismissInPlace:
        if (viewController)
            viewController->dismissViewController(animated);
        break;
    case RDSceneCloseType::AdoptRootBar:
        reparentRootBarTo(controller);
        if (viewController)
            viewController->dismissViewController(animated);
        break;
    case RDSceneCloseType::ReturnToPrimaryScene:
        requestPrimaryScene([](std::shared_ptr<RDSceneController> primary) {
            // The book shown over the library of the primary window goes.
            auto root = primary ? primary->rootViewController() : nullptr;
            if (auto presented = root ? root->presentedViewController() : nullptr)
                presented->dismissViewController(false);
        });
        break;
    default:
        break;
    }
    updateAllAssetPresenterCloseStateTypes();
}

// MARK: - Restoration

bool RDSceneFlowController::isSceneStateRestorationDisabled() const
{
    return OsUserDefaults::standardUserDefaults()->boolForKey("RDDisableSceneStateRestoration")
        || OsApplication::sharedApplication()->launchedToTest();
}

std::optional<OsDictionary> RDSceneFlowController::lastKnownStateRestorationUserInfoForSceneSession(
    std::shared_ptr<OsSceneSession> const& session) const
{
    if (isSceneStateRestorationDisabled())
        return OsDictionary {};
    auto activity = session ? session->stateRestorationActivity() : nullptr;
    if (!activity)
        return std::nullopt;
    return activity->userInfo();
}

std::shared_ptr<RDSceneInfo> RDSceneFlowController::lastKnownBookPresentingSceneInfoForSceneSession(
    std::shared_ptr<OsSceneSession> const& session) const
{
    if (!lastKnownStateRestorationUserInfoForSceneSession(session))
        return nullptr;
    return RDSceneController::sceneInfoFromSceneSession(session);
}

std::vector<std::shared_ptr<OsViewController>> RDSceneFlowController::sceneHostingAllViewControllersConformingToProtocol(
    std::function<bool(OsViewController const&)> const& conforms)
{
    std::vector<std::shared_ptr<OsViewController>> found;
    enumerateSceneController([&](std::shared_ptr<RDSceneController> const& controller, bool&) {
        auto reported = controller->presenterViewControllersConformingToProtocol(conforms);
        found.insert(found.end(), reported.begin(), reported.end());
    }, true);
    return found;
}

void RDSceneFlowController::applicationDidDiscardSceneSessions(std::vector<std::shared_ptr<OsSceneSession>> const& sessions)
{
    auto lastOpen = RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID();
    std::set<std::string> assetIDs;
    for (auto const& session : sessions) {
        auto info = lastKnownBookPresentingSceneInfoForSceneSession(session);
        auto assetID = info ? info->openBookAssetID() : std::nullopt;
        if (assetID && assetID != lastOpen)
            assetIDs.insert(*assetID);
    }
    RDLastOpenBookManager::sharedInstance()->removeSucessfullyOpenedBookAssetIDs(assetIDs);
}
