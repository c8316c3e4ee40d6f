#pragma once

#include "RDSceneProviding.h"

#include "OsObject.h"

// The window of one book, asked of the scene manager when a request needs
// it. Never keeps the scene manager alive.
class RDBookSceneControllerProvider : public OsObject, public RDSceneProviding {
public:
    static std::shared_ptr<RDBookSceneControllerProvider> create(std::weak_ptr<RDBookSceneRequesting> sceneManager,
        std::string requestAssetID);

    std::shared_ptr<RDBookSceneRequesting> sceneManager() const { return m_sceneManager.lock(); }
    std::string const& requestAssetID() const { return m_requestAssetID; }

    // Completes with what the scene manager delivers; when the scene manager
    // has gone away the completion gets nothing, so a waiting request ends.
    void provideSceneController(std::function<void(std::shared_ptr<RDSceneController>)> completion) override;
    bool sceneSupportsMinifiedPresenting() const override { return false; }

    std::string className() const override { return "_RDBookSceneControllerProvider"; }

private:
    RDBookSceneControllerProvider() = default;
    std::weak_ptr<RDBookSceneRequesting> m_sceneManager;
    std::string m_requestAssetID;
};
