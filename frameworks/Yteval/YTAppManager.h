#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The analytics application session: one per process, started at launch
// with the application group whose container keeps the events.
class YTAppManager : public OsObject {
public:
    static std::shared_ptr<YTAppManager> sharedInstance();

    void startAppSessionWithApplicationGroupIdentifier(std::string groupIdentifier, bool enableUploads);
    void appSessionDidTerminate();

    // The group of the running session; nothing before the start and after
    // termination.
    std::optional<std::string> sessionGroupIdentifier() const;
    bool uploadsEnabled() const;
    std::string className() const override { return "YTAppManager"; }

private:
    YTAppManager() = default;
    mutable std::mutex m_lock;
    std::optional<std::string> m_groupIdentifier;
    bool m_uploadsEnabled { false };
};
