#include "OsSceneSessionStore.h"

#include "OsDeviceFolder.h"
#include "OsLog.h"
#include "OsPropertyList.h"
#include "OsSceneSession.h"
#include "OsUserActivity.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace OsSceneSessionStoreDetail {
static OsLog const& log()
{
    static OsLog log("com.kestrane.platform", "Scenes");
    return log;
}

static std::string folderPath()
{
    return OsDeviceFolder::libraryPath() + "/Saved Application State";
}
} // namespace OsSceneSessionStoreDetail

std::string OsSceneSessionStore::path()
{
    return OsSceneSessionStoreDetail::folderPath() + "/scenes.plist";
}

OsResult<std::vector<std::shared_ptr<OsSceneSession>>> OsSceneSessionStore::load()
{
    std::vector<std::shared_ptr<OsSceneSession>> sessions;
    struct stat info;
    if (::stat(path().c_str(), &info) != 0 && errno == ENOENT)
        return sessions;
    auto root = TRY(OsPropertyListReadFile(path()));
    auto const* dictionary = root.ifDictionary();
    if (!dictionary)
        return OsError(OsPlatformError::Malformed, "the stored scene sessions are not a dictionary");
    auto const* list = (*dictionary)["sessions"].ifArray();
    if (!list)
        return OsError(OsPlatformError::Malformed, "the stored scene sessions have no session list");
    for (auto const& entry : *list) {
        auto const* fields = entry.ifDictionary();
        if (!fields)
            return OsError(OsPlatformError::Malformed, "a stored scene session is not a dictionary");
        auto identifier = (*fields)["persistentIdentifier"].stringValue();
        if (identifier.empty())
            return OsError(OsPlatformError::Malformed, "a stored scene session has no identifier");
        auto const* configuration = (*fields)["configuration"].ifDictionary();
        if (!configuration)
            return OsError(OsPlatformError::Malformed, "a stored scene session has no configuration");
        auto session = OsSceneSession::create(identifier, TRY(OsSceneConfiguration::fromDictionaryRepresentation(*configuration)));
        if (auto const* userInfo = fields->find("userInfo")) {
            if (!userInfo->isDictionary())
                return OsError(OsPlatformError::WrongType, "a stored scene session's userInfo is not a dictionary");
            session->m_userInfo = userInfo->dictionaryValue();
        }
        if (auto const* activity = fields->find("stateRestorationActivity")) {
            if (!activity->isDictionary())
                return OsError(OsPlatformError::WrongType, "a stored state-restoration activity is not a dictionary");
            session->m_stateRestorationActivity = TRY(OsUserActivity::fromDictionaryRepresentation(activity->dictionaryValue()));
        }
        sessions.push_back(std::move(session));
    }
    return sessions;
}

OsStatus OsSceneSessionStore::save(std::vector<std::shared_ptr<OsSceneSession>> const& sessions)
{
    using OsSceneSessionStoreDetail::log;
    OsArray list;
    for (auto const& session : sessions) {
        OsDictionary entry;
        entry.set("persistentIdentifier", session->persistentIdentifier());
        entry.set("configuration", session->configuration().dictionaryRepresentation());
        // Each optional part must be storable on its own, so that one bad
        // value loses only itself.
        auto storable = [](OsValue const& value) {
            return OsPropertyListSerialize(value, OsPropertyListFormat::Binary).hasValue();
        };
        if (!session->userInfo().empty()) {
            if (storable(OsValue(session->userInfo())))
                entry.set("userInfo", session->userInfo());
            else
                log().error("The user information of scene session {} cannot be stored; it is left out",
                    OsPublic(session->persistentIdentifier()));
        }
        if (auto activity = session->stateRestorationActivity()) {
            OsValue form(activity->dictionaryRepresentation());
            if (storable(form))
                entry.set("stateRestorationActivity", form);
            else
                log().error("The state-restoration activity of scene session {} cannot be stored; it is left out",
                    OsPublic(session->persistentIdentifier()));
        }
        list.push_back(OsValue(std::move(entry)));
    }
    OsDictionary root;
    root.set("version", 1);
    root.set("sessions", OsValue(std::move(list)));
    TRY(OsDeviceFolder::ensureFolder(OsSceneSessionStoreDetail::folderPath()));
    return OsPropertyListWriteFile(OsValue(std::move(root)), path(), OsPropertyListFormat::Binary);
}

OsStatus OsSceneSessionStore::moveDamagedStoreAside()
{
    std::string damaged = path() + ".corrupt";
    if (std::rename(path().c_str(), damaged.c_str()) != 0 && errno != ENOENT)
        return OsError::posix(errno, "rename", path());
    return {};
}
