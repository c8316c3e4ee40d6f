#pragma once

#include "OsObject.h"

#include <atomic>

// Engagement and personalisation. Launch creates it after the services are
// set up; its reports come with its part of the program.
class RDEngagementManager : public OsObject {
public:
    static std::shared_ptr<RDEngagementManager> create() { return std::shared_ptr<RDEngagementManager>(new RDEngagementManager); }
    void reportAppOpenEvent() { ++m_appOpenEvents; }
    void setupSessionDonor() { m_sessionDonorSetUp = true; }
    int64_t appOpenEvents() const { return m_appOpenEvents; }

private:
    RDEngagementManager() = default;
    std::atomic<int64_t> m_appOpenEvents { 0 };
    std::atomic<bool> m_sessionDonorSetUp { false };
};
