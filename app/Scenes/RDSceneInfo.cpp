#include "RDSceneInfo.h"

#include "OsSceneSession.h"

std::shared_ptr<RDSceneInfo> RDSceneInfo::initWithSceneSession(std::shared_ptr<OsSceneSession> session, OsDictionary userData)
{
    auto info = std::shared_ptr<RDSceneInfo>(new RDSceneInfo);
    info->m_sceneIdentifier = session ? session->persistentIdentifier() : std::string();
    info->m_sceneSession = std::move(session);
    info->m_userData = std::move(userData);
    return info;
}

std::optional<std::string> RDSceneInfo::openBookAssetID() const
{
    auto value = m_userData.find(HXContinuationActivityAssetIDKey);
    if (!value || !value->isString() || value->stringValue().empty())
        return std::nullopt;
    return value->stringValue();
}

bool RDSceneInfo::supportsOpeningToAuxiliaryScene() const
{
    if (!openBookAssetID())
        return false;
    auto audiobook = m_userData.find(RDSceneInfoIsAudiobookKey);
    return !(audiobook && audiobook->isNumber() && audiobook->boolValue());
}
