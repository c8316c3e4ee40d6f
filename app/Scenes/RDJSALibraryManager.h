#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <memory>
#include <optional>
#include <string>

class RDAppSceneManager;
class RDStoreController;

// The library as the store's script application sees it: it opens books
// by asset identifier. Made by the scene manager when the script
// application starts.
class RDJSALibraryManager : public OsObject {
public:
    static std::shared_ptr<RDJSALibraryManager> create(std::weak_ptr<RDAppSceneManager> sceneManager,
        std::shared_ptr<RDStoreController> storeController);

    // Opens the book in the primary window (main thread).
    void openBook(std::string const& assetID, std::optional<OsDictionary> const& options);
    std::shared_ptr<RDStoreController> storeController() const { return m_storeController; }
    std::string className() const override { return "RDJSALibraryManager"; }

private:
    RDJSALibraryManager() = default;
    std::weak_ptr<RDAppSceneManager> m_sceneManager;
    std::shared_ptr<RDStoreController> m_storeController;
};
