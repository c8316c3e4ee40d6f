#include "OsUserActivity.h"

#include <mutex>

namespace OsUserActivityDetail {
static std::mutex& currentLock()
{
    static std::mutex lock;
    return lock;
}
static std::weak_ptr<OsUserActivity>& current()
{
    static std::weak_ptr<OsUserActivity> activity;
    return activity;
}
} // namespace OsUserActivityDetail

std::shared_ptr<OsUserActivity> OsUserActivity::create(std::string activityType)
{
    std::shared_ptr<OsUserActivity> activity(new OsUserActivity);
    activity->m_activityType = std::move(activityType);
    return activity;
}

void OsUserActivity::addUserInfoEntries(OsDictionary const& entries)
{
    for (auto const& [key, value] : entries)
        m_userInfo.set(key, value);
}

void OsUserActivity::becomeCurrent()
{
    if (!m_valid)
        return;
    std::lock_guard lock(OsUserActivityDetail::currentLock());
    OsUserActivityDetail::current() = sharedAs<OsUserActivity>();
}

void OsUserActivity::resignCurrent()
{
    std::lock_guard lock(OsUserActivityDetail::currentLock());
    if (OsUserActivityDetail::current().lock().get() == this)
        OsUserActivityDetail::current().reset();
}

bool OsUserActivity::isCurrent() const
{
    std::lock_guard lock(OsUserActivityDetail::currentLock());
    return OsUserActivityDetail::current().lock().get() == this;
}

std::shared_ptr<OsUserActivity> OsUserActivity::currentActivity()
{
    std::lock_guard lock(OsUserActivityDetail::currentLock());
    return OsUserActivityDetail::current().lock();
}

void OsUserActivity::invalidate()
{
    resignCurrent();
    m_valid = false;
}

OsDictionary OsUserActivity::dictionaryRepresentation() const
{
    OsDictionary dictionary;
    dictionary.set("activityType", m_activityType);
    if (!m_title.empty())
        dictionary.set("title", m_title);
    dictionary.set("userInfo", m_userInfo);
    if (m_webpageURL)
        dictionary.set("webpageURL", m_webpageURL->absoluteString());
    if (!m_persistentIdentifier.empty())
        dictionary.set("persistentIdentifier", m_persistentIdentifier);
    if (!m_targetContentIdentifier.empty())
        dictionary.set("targetContentIdentifier", m_targetContentIdentifier);
    dictionary.set("eligibleForHandoff", m_eligibleForHandoff);
    dictionary.set("eligibleForSearch", m_eligibleForSearch);
    dictionary.set("eligibleForPrediction", m_eligibleForPrediction);
    dictionary.set("eligibleForPublicIndexing", m_eligibleForPublicIndexing);
    return dictionary;
}

OsResult<std::shared_ptr<OsUserActivity>> OsUserActivity::fromDictionaryRepresentation(OsDictionary const& dictionary)
{
    auto const* type = dictionary.find("activityType");
    if (!type || !type->isString() || type->stringValue().empty())
        return OsError(OsPlatformError::Malformed, "user activity has no activity type");
    auto activity = create(type->stringValue());
    auto readString = [&](char const* key, std::string& field) -> OsStatus {
        if (auto const* value = dictionary.find(key)) {
            if (!value->isString())
                return OsError(OsPlatformError::WrongType, std::string("user activity ") + key + " is not a string");
            field = value->stringValue();
        }
        return {};
    };
    TRY(readString("title", activity->m_title));
    TRY(readString("persistentIdentifier", activity->m_persistentIdentifier));
    TRY(readString("targetContentIdentifier", activity->m_targetContentIdentifier));
    if (auto const* userInfo = dictionary.find("userInfo")) {
        if (!userInfo->isDictionary())
            return OsError(OsPlatformError::WrongType, "user activity userInfo is not a dictionary");
        activity->m_userInfo = userInfo->dictionaryValue();
    }
    if (auto const* url = dictionary.find("webpageURL")) {
        auto parsed = url->isString() ? OsURL::parse(url->stringValue()) : std::nullopt;
        if (!parsed)
            return OsError(OsPlatformError::Malformed, "user activity webpageURL is not a URL");
        activity->m_webpageURL = *parsed;
    }
    activity->m_eligibleForHandoff = dictionary["eligibleForHandoff"].boolValue(true);
    activity->m_eligibleForSearch = dictionary["eligibleForSearch"].boolValue(false);
    activity->m_eligibleForPrediction = dictionary["eligibleForPrediction"].boolValue(false);
    activity->m_eligibleForPublicIndexing = dictionary["eligibleForPublicIndexing"].boolValue(false);
    return activity;
}

std::string OsUserActivity::description() const
{
    return "<OsUserActivity type=" + m_activityType + " userInfo=" + OsValue(m_userInfo).debugDescription() + ">";
}
