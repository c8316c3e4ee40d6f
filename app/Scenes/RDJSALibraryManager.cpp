#include "RDJSALibraryManager.h"

#include "RDAppSceneManager.h"
#include "RDSceneController.h"

#include "OsLog.h"

std::shared_ptr<RDJSALibraryManager> RDJSALibraryManager::create(std::weak_ptr<RDAppSceneManager> sceneManager,
    std::shared_ptr<RDStoreController> storeController)
{
    auto manager = std::shared_ptr<RDJSALibraryManager>(new RDJSALibraryManager);
    manager->m_sceneManager = std::move(sceneManager);
    manager->m_storeController = std::move(storeController);
    return manager;
}

void RDJSALibraryManager::openBook(std::string const& assetID, std::optional<OsDictionary> const& options)
{
    auto manager = m_sceneManager.lock();
    if (!manager || assetID.empty())
        return;
    manager->requestPrimaryScene([weakManager = m_sceneManager, assetID, options](std::shared_ptr<RDSceneController> controller) {
        auto manager = weakManager.lock();
        auto books = manager ? manager->bookPresenter() : nullptr;
        if (!controller || !books) {
            OsLog("com.kestrane.Folira", "RDJSALibraryManager").error("Unable to open book {}: no window", OsPrivate(assetID));
            return;
        }
        books->showAssetWithTransaction(controller->newShowAssetTransaction(), assetID, nullptr, options.value_or(OsDictionary {}), nullptr);
    });
}
