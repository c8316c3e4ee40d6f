#pragma once

#include "HXTransaction.h"

#include "OsObject.h"
#include "OsOpenURLContext.h"
#include "OsSceneConnectionOptions.h"

#include <functional>
#include <memory>
#include <vector>

class OsScene;
class OsSceneSession;
class OsUserActivity;
class OsViewController;
class OsWindow;
class OsWindowScene;
class RDAppSceneManager;
class RDRootViewController;

// Scene kinds.
enum class RDSceneType : uint64_t { Book = 0, Primary = 1, AccountInformation = 2, EndOfBook = 3 };

inline constexpr char const* RDSceneStateRestorationActivityType = "com.kestrane.Folira.sceneStateRestoration";
inline constexpr char const* RDSceneStateRestorationForAccountInfoActivityType = "com.kestrane.Folira.sceneStateRestorationForAccountInfo";
inline constexpr char const* RDSceneStateRestorationForEndOfBookActivityType = "com.kestrane.Folira.sceneStateRestorationForEndOfBook";

// The controller of one window: sets the window up, takes the scene's
// callbacks, presents for the window and hands opened URLs to the
// application delegate. It is also the welcome presenter of its window.
class RDSceneController : public OsObject {
public:
    static std::shared_ptr<RDSceneController> create(std::weak_ptr<RDAppSceneManager> sceneManager, RDSceneType);

    RDSceneType sceneType() const { return m_sceneType; }
    std::shared_ptr<OsWindowScene> scene() const { return m_scene.lock(); }
    std::shared_ptr<OsSceneSession> session() const { return m_session.lock(); }
    std::shared_ptr<OsWindow> window() const { return m_window; }
    std::shared_ptr<RDRootViewController> rootViewController() const { return m_rootViewController; }

    // Scene callbacks, forwarded by the routing scene delegate.
    void sceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const&, std::shared_ptr<OsSceneSession> const&,
        OsSceneConnectionOptions const&);
    void sceneDidDisconnect(std::shared_ptr<OsScene> const&);
    void sceneOpenURLContexts(std::shared_ptr<OsScene> const&, std::vector<OsOpenURLContext> const&);
    std::shared_ptr<OsUserActivity> stateRestorationActivityForScene(std::shared_ptr<OsScene> const&);

    std::shared_ptr<HXTransaction> newShowURLTransaction();
    std::shared_ptr<HXTransaction> newShowAssetTransaction();

    // The view controller that modal presentations for this window go on.
    std::shared_ptr<OsViewController> mainViewControllerForModalPresenting() const;
    void presentViewController(std::shared_ptr<OsViewController> const&, bool animated, std::function<void()> completion);

    // The main view of the window (the library), replacing the waiting screen.
    void showMainViewController();

    // Welcome presenter.
    void presentWelcomeViewController(std::shared_ptr<OsViewController> const&);
    void dismissWelcomeViewController(bool animated, std::function<void()> completion);
    std::shared_ptr<OsViewController> welcomeViewController() const { return m_welcomeViewController; }

    std::string className() const override { return "RDSceneController"; }

private:
    RDSceneController() = default;
    std::weak_ptr<RDAppSceneManager> m_sceneManager;
    RDSceneType m_sceneType { RDSceneType::Primary };
    std::weak_ptr<OsWindowScene> m_scene;
    std::weak_ptr<OsSceneSession> m_session;
    std::shared_ptr<OsWindow> m_window;
    std::shared_ptr<RDRootViewController> m_rootViewController;
    std::shared_ptr<OsViewController> m_welcomeViewController;
};
