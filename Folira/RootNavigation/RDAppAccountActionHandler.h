#pragma once

#include "OsResponder.h"

#include <memory>
#include <string>

class RDAppSceneManager;

inline constexpr char const* RDAppAccountActionSignIn = "folira_signIn:";
inline constexpr char const* RDAppAccountActionSignOut = "folira_signOut:";

// The account menu's actions (sign in and out). The application delegate
// asks it first whether it handles an action.
class RDAppAccountActionHandler : public OsResponder {
public:
    static std::shared_ptr<RDAppAccountActionHandler> initWithSceneManager(std::shared_ptr<RDAppSceneManager> sceneManager)
    {
        auto handler = std::shared_ptr<RDAppAccountActionHandler>(new RDAppAccountActionHandler);
        handler->m_sceneManager = std::move(sceneManager);
        return handler;
    }
    std::shared_ptr<RDAppSceneManager> sceneManager() const { return m_sceneManager; }
    bool canPerformAction(std::string const& selector, std::shared_ptr<OsObject> const& sender) const
    {
        return selector == RDAppAccountActionSignIn || selector == RDAppAccountActionSignOut;
    }
    std::string className() const override { return "RDAppAccountActionHandler"; }

private:
    RDAppAccountActionHandler() = default;
    std::shared_ptr<RDAppSceneManager> m_sceneManager;
};
