#include "RDBookSceneControllerProvider.h"

#include "RDSceneController.h"

std::shared_ptr<RDBookSceneControllerProvider> RDBookSceneControllerProvider::create(
    std::weak_ptr<RDBookSceneRequesting> sceneManager, std::string requestAssetID)
{
    std::shared_ptr<RDBookSceneControllerProvider> provider(new RDBookSceneControllerProvider);
    provider->m_sceneManager = std::move(sceneManager);
    provider->m_requestAssetID = std::move(requestAssetID);
    return provider;
}

void RDBookSceneControllerProvider::provideSceneController(std::function<void(std::shared_ptr<RDSceneController>)> completion)
{
    auto sceneManager = m_sceneManager.lock();
    if (!sceneManager) {
        if (completion)
            completion(nullptr);
        return;
    }
    sceneManager->requestBookSceneWithAssetID(m_requestAssetID,
        [completion = std::move(completion)](std::shared_ptr<RDSceneController> sceneController) {
            if (completion)
                completion(std::move(sceneController));
        });
}
