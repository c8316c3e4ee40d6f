#include "YTAppManager.h"

#include "OsLog.h"

namespace YTAppManagerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "YTAppManager");
    return log;
}
}

std::shared_ptr<YTAppManager> YTAppManager::sharedInstance()
{
    static auto* shared = new std::shared_ptr<YTAppManager>(new YTAppManager);
    return *shared;
}

void YTAppManager::startAppSessionWithApplicationGroupIdentifier(std::string groupIdentifier, bool enableUploads)
{
    {
        std::lock_guard lock(m_lock);
        if (m_groupIdentifier)
            return;
        m_groupIdentifier = groupIdentifier;
        m_uploadsEnabled = enableUploads;
    }
    YTAppManagerDetail::log().info("App session started (group {}, uploads {})", OsPublic(groupIdentifier), enableUploads);
}

void YTAppManager::appSessionDidTerminate()
{
    std::lock_guard lock(m_lock);
    m_groupIdentifier.reset();
}

std::optional<std::string> YTAppManager::sessionGroupIdentifier() const
{
    std::lock_guard lock(m_lock);
    return m_groupIdentifier;
}

bool YTAppManager::uploadsEnabled() const
{
    std::lock_guard lock(m_lock);
    return m_uploadsEnabled;
}
