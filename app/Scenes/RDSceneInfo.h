#pragma once

#include "HXContinuationActivity.h"

#include "OsObject.h"
#include "OsValue.h"

#include <memory>
#include <optional>
#include <string>

class OsSceneSession;
class RDSceneController;

// Keys of a window's restoration user information (besides the book-core
// framework's asset identifier and display title).
inline constexpr char const* RDSceneInfoIsAudiobookKey = "RDSceneInfoIsAudiobookKey";
inline constexpr char const* RDSceneInfoIsSupplementalContentKey = "RDSceneInfoIsSupplementalContentKey";

// What is known of one window, connected or only stored by the platform:
// made fresh for every question.
class RDSceneInfo : public OsObject {
public:
    static std::shared_ptr<RDSceneInfo> initWithSceneSession(std::shared_ptr<OsSceneSession> session, OsDictionary userData);

    std::string const& sceneIdentifier() const { return m_sceneIdentifier; }
    std::shared_ptr<OsSceneSession> sceneSession() const { return m_sceneSession; }
    // The controller of the connected window; nothing for a stored session.
    std::shared_ptr<RDSceneController> sceneController() const { return m_sceneController.lock(); }
    void setSceneController(std::weak_ptr<RDSceneController> controller) { m_sceneController = std::move(controller); }
    OsDictionary const& userData() const { return m_userData; }

    std::optional<std::string> openBookAssetID() const;
    // A book that is not an audiobook may be reopened in a window of its own.
    bool supportsOpeningToAuxiliaryScene() const;

    std::string className() const override { return "_RDBaseSceneInfo"; }

private:
    RDSceneInfo() = default;
    std::string m_sceneIdentifier;
    std::shared_ptr<OsSceneSession> m_sceneSession;
    std::weak_ptr<RDSceneController> m_sceneController;
    OsDictionary m_userData;
};
