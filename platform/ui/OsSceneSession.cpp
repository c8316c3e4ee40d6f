#include "OsSceneSession.h"

#include "OsUserActivity.h"

std::shared_ptr<OsSceneSession> OsSceneSession::create(std::string persistentIdentifier, OsSceneConfiguration configuration)
{
    std::shared_ptr<OsSceneSession> session(new OsSceneSession);
    session->m_persistentIdentifier = std::move(persistentIdentifier);
    session->m_configuration = std::move(configuration);
    return session;
}
