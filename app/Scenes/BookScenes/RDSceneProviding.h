#pragma once

#include <functional>
#include <memory>
#include <string>

class RDSceneController;

// Obtains a scene controller only when a request needs one: a show request
// carries a provider as the description of the window it should land in.
class RDSceneProviding {
public:
    virtual ~RDSceneProviding() = default;
    virtual void provideSceneController(std::function<void(std::shared_ptr<RDSceneController>)> completion) = 0;
    virtual bool sceneSupportsMinifiedPresenting() const = 0;
};

// Who opens, or brings forward, the window of one book: the scene manager.
class RDBookSceneRequesting {
public:
    virtual ~RDBookSceneRequesting() = default;
    virtual void requestBookSceneWithAssetID(std::string const& assetID,
        std::function<void(std::shared_ptr<RDSceneController>)> completion) = 0;
};
