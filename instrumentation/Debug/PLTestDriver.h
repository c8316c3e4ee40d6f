#pragma once

#include "OsNotificationCenter.h"
#include "OsObject.h"

#include <atomic>
#include <memory>
#include <string>

// The plug-in readers' performance-test hooks: events become notifications
// only while a test runs.
class PLTestDriver : public OsObject {
public:
    static std::shared_ptr<PLTestDriver> shared()
    {
        static std::shared_ptr<PLTestDriver> const driver(new PLTestDriver);
        return driver;
    }
    bool testIsRunning() const { return m_running; }
    void setTestIsRunning(bool running) { m_running = running; }
    void postEvent(std::string const& event, std::shared_ptr<OsObject> const& sender)
    {
        if (m_running)
            OsNotificationCenter::defaultCenter()->postNotificationName(event, sender);
    }
    std::string className() const override { return "PLTestDriver"; }

private:
    PLTestDriver() = default;
    std::atomic<bool> m_running { false };
};
