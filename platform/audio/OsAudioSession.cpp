#include "OsAudioSession.h"

#include <array>

std::shared_ptr<OsAudioSession> OsAudioSession::sharedInstance()
{
    static auto* shared = new std::shared_ptr<OsAudioSession>(new OsAudioSession);
    return *shared;
}

std::string OsAudioSession::category() const
{
    std::lock_guard lock(m_lock);
    return m_category;
}

OsStatus OsAudioSession::setCategory(std::string const& category)
{
    static constexpr std::array known { OsAudioSessionCategoryAmbient, OsAudioSessionCategorySoloAmbient, OsAudioSessionCategoryPlayback,
        OsAudioSessionCategoryRecord, OsAudioSessionCategoryPlayAndRecord };
    for (auto name : known) {
        if (category == name) {
            std::lock_guard lock(m_lock);
            m_category = category;
            return {};
        }
    }
    return OsError(OsAudioSessionErrorDomain, 1, "unknown audio session category \"" + category + "\"");
}
