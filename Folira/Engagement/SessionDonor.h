#pragma once

#include "EngagementManager.h"

#include <atomic>
#include <string>
#include <vector>

// The session donor, registered under "session-donor": whether the reader
// ever bookmarked a page with a double tap, used the reading scrubber or the
// orientation-lock menu button.
class SessionDonor : public EngagementDonor {
public:
    static constexpr char const* donorType = "session-donor";
    static std::shared_ptr<SessionDonor> create() { return std::shared_ptr<SessionDonor>(new SessionDonor); }

    bool everUsedDoubleTapToBookmark() const { return m_everUsedDoubleTapToBookmark; }
    void setEverUsedDoubleTapToBookmark(bool value) { m_everUsedDoubleTapToBookmark = value; }
    std::string everUsedDoubleTapToBookmarkAppConfig() const { return "everUsedDoubleTapToBookmark"; }
    bool everUsedReadingScrubber() const { return m_everUsedReadingScrubber; }
    void setEverUsedReadingScrubber(bool value) { m_everUsedReadingScrubber = value; }
    std::string everUsedReadingScrubberAppConfig() const { return "everUsedReadingScrubber"; }
    bool everUsedOrientationLockMenuButton() const { return m_everUsedOrientationLockMenuButton; }
    void setEverUsedOrientationLockMenuButton(bool value) { m_everUsedOrientationLockMenuButton = value; }
    std::string everUsedOrientationLockMenuButtonAppConfig() const { return "everUsedOrientationLockMenuButton"; }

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
    std::atomic<bool> m_everUsedReadingScrubber { false };
    std::atomic<bool> m_everUsedOrientationLockMenuButton { false };
    mutable std::mutex m_lock;
    std::vector<std::string> m_changedProperties;
};
