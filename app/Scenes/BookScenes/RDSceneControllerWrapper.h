#pragma once

#include "OsObject.h"

#include <memory>

class RDSceneController;

// Lets a view controller remember the scene controller that shows it
// without keeping that scene controller alive.
class RDSceneControllerWrapper : public OsObject {
public:
    static std::shared_ptr<RDSceneControllerWrapper> create(std::weak_ptr<RDSceneController> sceneController)
    {
        std::shared_ptr<RDSceneControllerWrapper> wrapper(new RDSceneControllerWrapper);
        wrapper->m_sceneController = std::move(sceneController);
        return wrapper;
    }

    std::shared_ptr<RDSceneController> sceneController() const { return m_sceneController.lock(); }

    std::string className() const override { return "_RDSceneControllerWrapper"; }

private:
    RDSceneControllerWrapper() = default;
    std::weak_ptr<RDSceneController> m_sceneController;
};
