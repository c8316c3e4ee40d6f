#pragma once

#include "OsObject.h"
#include "OsURL.h"

#include <memory>
#include <string>

class AppGlobalActionHandler;
class RDAppSceneManager;

class RDAppGlobalActionHandlerDelegate {
public:
    virtual ~RDAppGlobalActionHandlerDelegate() = default;
    virtual void appGlobalActionHandlerOpen(AppGlobalActionHandler&, OsURL const&) = 0;
};

// The application-wide menu commands (open recent, import, feedback, help
// pages). Created once the extended launch is complete.
class AppGlobalActionHandler : public OsObject {
public:
    static constexpr char const* registeredClassName = "RDAppGlobalActionHandler";
    static std::shared_ptr<AppGlobalActionHandler> initWithSceneManager(std::shared_ptr<RDAppSceneManager>);

    std::shared_ptr<RDAppSceneManager> sceneManager() const { return m_sceneManager; }
    std::shared_ptr<RDAppGlobalActionHandlerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RDAppGlobalActionHandlerDelegate> delegate) { m_delegate = std::move(delegate); }
    // The desktop-class bundle's principal class, read once at creation.
    std::shared_ptr<OsObject> quarnelBundle() const { return m_quarnelBundle; }

    // The handler's commands; import only with the desktop-class bundle.
    bool canPerformAction(std::string const& selector, std::shared_ptr<OsObject> const& sender) const;
    std::string className() const override { return registeredClassName; }

private:
    AppGlobalActionHandler() = default;
    std::shared_ptr<RDAppSceneManager> m_sceneManager;
    std::shared_ptr<OsObject> m_quarnelBundle;
    std::weak_ptr<RDAppGlobalActionHandlerDelegate> m_delegate;
};
