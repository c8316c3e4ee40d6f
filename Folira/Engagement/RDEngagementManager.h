#pragma once

#include "RDEngagementManagerMetadata.h"
#include "RDPersonalizationEventController.h"

#include "OsObject.h"

#include <atomic>
#include <mutex>

class RDEngagementManagerAnalyticsHelper;

// Engagement and personalisation. Launch creates it after the services are
// set up; its reports come with its part of the program.
class RDEngagementManager : public OsObject {
public:
    static std::shared_ptr<RDEngagementManager> create() { return std::shared_ptr<RDEngagementManager>(new RDEngagementManager); }
    void reportAppOpenEvent() { ++m_appOpenEvents; }
    void setupSessionDonor() { m_sessionDonorSetUp = true; }
    int64_t appOpenEvents() const { return m_appOpenEvents; }
    bool isSessionDonorSetUp() const { return m_sessionDonorSetUp; }

    // Binds the controller to this manager and keeps it.
    void setupPersonalizationEventController(std::shared_ptr<RDPersonalizationEventController> const& controller)
    {
        if (!controller)
            return;
        controller->bindEngagementManager(weakAs<RDEngagementManager>());
        auto helper = makeAnalyticsHelper(controller);
        std::lock_guard lock(m_lock);
        m_personalizationEventController = controller;
        m_analyticsHelper = std::move(helper);
    }
    // Made by setupPersonalizationEventController; nothing before.
    std::shared_ptr<RDEngagementManagerAnalyticsHelper> analyticsHelper() const
    {
        std::lock_guard lock(m_lock);
        return m_analyticsHelper;
    }
    std::shared_ptr<RDEngagementManagerMetadata> metadata() const
    {
        std::lock_guard lock(m_lock);
        return m_metadata;
    }
    void setMetadata(std::shared_ptr<RDEngagementManagerMetadata> metadata)
    {
        std::lock_guard lock(m_lock);
        m_metadata = std::move(metadata);
    }
    std::shared_ptr<RDPersonalizationEventController> personalizationEventController() const
    {
        std::lock_guard lock(m_lock);
        return m_personalizationEventController;
    }
    std::string className() const override { return "RDEngagementManager"; }

private:
    RDEngagementManager() = default;
    std::shared_ptr<RDEngagementManagerAnalyticsHelper> makeAnalyticsHelper(std::shared_ptr<RDPersonalizationEventController> const&);
    std::atomic<int64_t> m_appOpenEvents { 0 };
    std::atomic<bool> m_sessionDonorSetUp { false };
    mutable std::mutex m_lock;
    std::shared_ptr<RDPersonalizationEventController> m_personalizationEventController;
    std::shared_ptr<RDEngagementManagerAnalyticsHelper> m_analyticsHelper;
    std::shared_ptr<RDEngagementManagerMetadata> m_metadata = RDEngagementManagerMetadata::create();
};
