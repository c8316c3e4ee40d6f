#pragma once

#include "OsObject.h"

#include <memory>

class OsApplication;
class RDAppSceneManager;

// The internal menu's debugging commands; exists only on internal builds.
class AppInternalActionHandler : public OsObject {
public:
    static constexpr char const* registeredClassName = "RDAppInternalActionHandler";
    static std::shared_ptr<AppInternalActionHandler> initWithApplication(std::shared_ptr<OsApplication> application,
        std::shared_ptr<RDAppSceneManager> sceneManager)
    {
        auto handler = std::shared_ptr<AppInternalActionHandler>(new AppInternalActionHandler);
        handler->m_application = std::move(application);
        handler->m_sceneManager = std::move(sceneManager);
        return handler;
    }
    std::shared_ptr<OsApplication> application() const { return m_application; }
    std::shared_ptr<RDAppSceneManager> sceneManager() const { return m_sceneManager; }
    std::string className() const override { return registeredClassName; }

private:
    AppInternalActionHandler() = default;
    std::shared_ptr<OsApplication> m_application;
    std::shared_ptr<RDAppSceneManager> m_sceneManager;
};
