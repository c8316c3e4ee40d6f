#include "AppGlobalActionHandler.h"

#include "HXAppKitBundleLoader.h"

#include <array>

std::shared_ptr<AppGlobalActionHandler> AppGlobalActionHandler::initWithSceneManager(std::shared_ptr<RDAppSceneManager> sceneManager)
{
    auto handler = std::shared_ptr<AppGlobalActionHandler>(new AppGlobalActionHandler);
    handler->m_sceneManager = std::move(sceneManager);
    handler->m_quarnelBundle = HXAppKitBundleLoader::quarnelBundleClass();
    return handler;
}

bool AppGlobalActionHandler::canPerformAction(std::string const& selector, std::shared_ptr<OsObject> const&) const
{
    static constexpr std::array commands { "folira_openRecent:", "folira_import:", "folira_provideFeedback:",
        "folira_aboutKeyboardShortcuts:", "folira_aboutPrivacy:", "folira_aboutTermsAndConditions:", "folira_aboutServicesAndSupport:" };
    bool known = false;
    for (auto command : commands)
        known = known || selector == command;
    if (!known)
        return false;
    return selector != "folira_import:" || m_quarnelBundle != nullptr;
}
