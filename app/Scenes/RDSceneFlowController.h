#pragma once

#include "RDSceneController.h"

#include "OsValue.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class OsWindow;
class RDAppLaunchCoordinator;
class RDCriticalAlertCoordinator;
class RDSceneInfo;

// Chooses, creates and connects the controller of each connecting window,
// answers every request for a window (primary, one book, account
// information, end of book) once that window has connected, decides how an
// open book closes in a window, and moves the root bar when the primary
// window is gone. Main thread only.
class RDSceneFlowController : public OsObject {
public:
    using SceneCompletion = std::function<void(std::shared_ptr<RDSceneController>)>;
    using SceneControllerBlock = std::function<void(std::shared_ptr<RDSceneController> const&, bool& stop)>;
    using SceneInfoBlock = std::function<void(std::shared_ptr<RDSceneInfo> const&, bool& stop)>;

    static std::shared_ptr<RDSceneFlowController> create(std::shared_ptr<RDAppLaunchCoordinator> launchCoordinator,
        std::shared_ptr<RDCriticalAlertCoordinator> criticalAlertCoordinator, std::weak_ptr<RDAppSceneManager> sceneManager);

    // Routing and the window life cycle.
    void routeSceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const&, std::shared_ptr<OsSceneSession> const&,
        OsSceneConnectionOptions const&);
    void didDisconnectScene(std::shared_ptr<OsScene> const&);
    void sceneDidDisconnect(std::shared_ptr<OsScene> const& scene) { didDisconnectScene(scene); }
    // A controller reports that restoring its state has completed.
    void didFinishSceneStateRestoration(std::shared_ptr<OsScene> const&);

    // The controllers. The primary, account and end-of-book ones are made on
    // first read and live for the process.
    std::shared_ptr<RDSceneController> primarySceneController();
    std::shared_ptr<RDSceneController> accountSceneController();
    std::shared_ptr<RDSceneController> endOfBookSceneController();
    std::vector<std::shared_ptr<RDSceneController>> const& bookSceneControllers() const { return m_bookSceneControllers; }
    std::shared_ptr<RDSceneController> currentSceneController();
    std::shared_ptr<RDSceneController> anySceneController();
    std::shared_ptr<RDSceneController> defaultSceneControllerForTransaction(std::shared_ptr<HXTransaction> const&);
    std::shared_ptr<RDSceneController> sceneControllerForScene(std::shared_ptr<OsScene> const&);
    std::shared_ptr<RDSceneController> sceneControllerForWindow(std::shared_ptr<OsWindow> const&);
    std::shared_ptr<RDSceneController> sceneControllerForViewController(std::shared_ptr<OsViewController> const&);
    std::shared_ptr<RDSceneController> sceneControllerForSceneTypeAssetID(RDSceneType, std::string const& assetID);
    // Primary first, then book windows in connection order; without
    // includeHidden only connected ones.
    void enumerateSceneController(SceneControllerBlock const&, bool includeHidden);
    // Connected windows first, then the windows the platform keeps stored.
    void enumerateSceneInfo(SceneInfoBlock const&);
    std::shared_ptr<RDSceneInfo> sceneInfoPresentingAssetID(std::string const& assetID);
    // Every view controller of every window (hidden ones included) that
    // conforms, as each window's presenters report them.
    std::vector<std::shared_ptr<OsViewController>> sceneHostingAllViewControllersConformingToProtocol(
        std::function<bool(OsViewController const&)> const& conforms);
    template<class Protocol> std::vector<std::shared_ptr<OsViewController>> sceneHostingAllViewControllersConformingToProtocol()
    {
        return sceneHostingAllViewControllersConformingToProtocol(
            [](OsViewController const& controller) { return dynamic_cast<Protocol const*>(&controller) != nullptr; });
    }
    // Sessions the platform discarded: the books they showed lose their
    // marks of having opened successfully, except the book open last.
    void applicationDidDiscardSceneSessions(std::vector<std::shared_ptr<OsSceneSession>> const&);
    void destroySceneForAssetID(std::string const& assetID);

    // Window requests: each completion runs once the window has connected
    // (and restored), with its controller.
    void requestTabBarSceneController(SceneCompletion);
    void requestPrimaryOrBookScene(SceneCompletion);
    void requestPrimaryScene(SceneCompletion completion) { requestPrimaryScene(true, std::move(completion)); }
    void requestPrimaryScene(bool bringExistingToFront, SceneCompletion);
    void requestBookSceneWithAssetID(std::string const& assetID, SceneCompletion completion)
    {
        requestBookSceneWithAssetID(assetID, true, std::move(completion));
    }
    void requestBookSceneWithAssetID(std::string const& assetID, bool bringExistingToFront, SceneCompletion);
    void requestSceneWithAssetID(std::string const& assetID, SceneCompletion completion)
    {
        requestSceneWithAssetID(assetID, true, std::move(completion));
    }
    void requestSceneWithAssetID(std::string const& assetID, bool bringExistingToFront, SceneCompletion);
    void requestAccountScene(SceneCompletion);
    void requestEndOfBookSceneWithOptions(OsDictionary const& options, SceneCompletion);

    // Close types.
    RDSceneCloseType closeTypeForForegroundedScene();
    RDSceneCloseType closeTypeForSceneController(std::shared_ptr<RDSceneController> const&);
    void updateAllAssetPresenterCloseStateTypes();
    void handleCloseAssetForSceneControllerAssetPresentingViewController(std::shared_ptr<RDSceneController> const&,
        std::shared_ptr<OsViewController> const&, bool animated);

    // "RDDisableSceneStateRestoration", or a launch by the test harness.
    bool isSceneStateRestorationDisabled() const;
    // Empty while restoration is disabled; the session's restoration user
    // information otherwise (nothing when it has none).
    std::optional<OsDictionary> lastKnownStateRestorationUserInfoForSceneSession(std::shared_ptr<OsSceneSession> const&) const;
    std::shared_ptr<RDSceneInfo> lastKnownBookPresentingSceneInfoForSceneSession(std::shared_ptr<OsSceneSession> const&) const;

    // Pending requests, for inspection.
    size_t pendingPrimarySceneCompletionCount() const { return m_pendingPrimarySceneCompletionBlocks.size(); }
    std::vector<std::string> const& pendingBookSceneRequestAssetIDs() const { return m_pendingBookSceneRequestAssetIDs; }
    std::optional<OsDictionary> const& currentEndOfBookSceneOptions() const { return m_currentEndOfBookSceneOptions; }

    std::string className() const override { return "RDSceneFlowController"; }

private:
    RDSceneFlowController() = default;
    std::shared_ptr<RDSceneController> makeController(RDSceneType);
    bool canReparentRootBar();
    void reparentRootBarTo(std::shared_ptr<RDSceneController> const&);
    void consumePendingBookSceneRequestAssetID(std::shared_ptr<RDSceneController> const&);
    void finishSceneRequest(std::shared_ptr<OsScene> const&);
    void flushPendingSceneRequestCompletion(std::shared_ptr<OsScene> const&);
    void handleSceneConnectionOptionsActions(OsSceneConnectionOptions const&, std::shared_ptr<RDSceneController> const&);
    static void handleErrorForCompletionBlocks(std::vector<SceneCompletion>&);
    std::shared_ptr<OsSceneSession> existingSceneSessionForPrimaryScene();
    std::shared_ptr<OsSceneSession> existingBookSceneSessionForRequestAssetID(std::string const& assetID);
    bool isStateRestorationAndCanRestoreToAuxiliaryScene(std::shared_ptr<OsSceneSession> const&) const;
    static bool connectionOptionActionsPreferredOverStateRestoration(OsSceneConnectionOptions const&);
    static void setupSizeRestrictionsForWindowScene(std::shared_ptr<OsWindowScene> const&, RDSceneType);

    std::shared_ptr<RDAppLaunchCoordinator> m_launchCoordinator;
    std::shared_ptr<RDCriticalAlertCoordinator> m_criticalAlertCoordinator;
    std::weak_ptr<RDAppSceneManager> m_sceneManager;
    std::vector<SceneCompletion> m_pendingPrimarySceneCompletionBlocks;
    std::vector<SceneCompletion> m_pendingAccountSceneCompletionBlocks;
    std::vector<SceneCompletion> m_pendingEndOfBookSceneCompletionBlocks;
    std::optional<OsDictionary> m_currentEndOfBookSceneOptions;
    std::vector<std::string> m_pendingBookSceneRequestAssetIDs;
    std::map<std::string, std::vector<SceneCompletion>> m_pendingBookSceneCompletionBlocksByAssetID;
    std::map<std::string, std::shared_ptr<OsUserActivity>> m_pendingUserActivitiesMap;
    std::shared_ptr<RDSceneController> m_primarySceneController;
    std::shared_ptr<RDSceneController> m_accountSceneController;
    std::shared_ptr<RDSceneController> m_endOfBookSceneController;
    std::vector<std::shared_ptr<RDSceneController>> m_bookSceneControllers;
    std::weak_ptr<RDSceneController> m_lastCurrentSceneController;
};
