#pragma once

#include "EngagementManager.h"

#include <atomic>
#include <string>
#include <vector>

// The session donor, registered under "session-donor": whether the reader
// ever bookmarked a page with a double tap.
class SessionDonor : public EngagementDonor {
public:
    static constexpr char const* donorType = "session-donor";
    static std::shared_ptr<SessionDonor> create() { return std::shared_ptr<SessionDonor>(new SessionDonor); }

    bool everUsedDoubleTapToBookmark() const { return m_everUsedDoubleTapToBookmark; }
    void setEverUsedDoubleTapToBookmark(bool value) { m_everUsedDoubleTapToBookmark = value; }
    std::string everUsedDoubleTapToBookmarkAppConfig() const { return "everUsedDoubleTapToBookmark"; }

    void propertyDidChange(EngagementDonor&, std::string const& propertyConfiguration) override
    {
        std::lock_guard lock(m_lock);
        m_changedProperties.push_back(propertyConfiguration);
    }
    std::vector<std::string> changedProperties() const
    {
        std::lock_guard lock(m_lock);
        return m_changedProperties;
    }

private:
    SessionDonor() = default;
    std::atomic<bool> m_everUsedDoubleTapToBookmark { false };
    mutable std::mutex m_lock;
    std::vector<std::string> m_changedProperties;
};
