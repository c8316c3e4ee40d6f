#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>

class RDEngagementManager;

// Turns reading events into personalisation events; bound to the
// engagement manager that reports them.
class RDPersonalizationEventController : public OsObject {
public:
    static std::shared_ptr<RDPersonalizationEventController> create()
    {
        return std::shared_ptr<RDPersonalizationEventController>(new RDPersonalizationEventController);
    }
    std::shared_ptr<RDEngagementManager> engagementManager() const
    {
        std::lock_guard lock(m_lock);
        return m_engagementManager.lock();
    }
    void bindEngagementManager(std::weak_ptr<RDEngagementManager> manager)
    {
        std::lock_guard lock(m_lock);
        m_engagementManager = std::move(manager);
    }
    std::string className() const override { return "RDPersonalizationEventController"; }

private:
    RDPersonalizationEventController() = default;
    mutable std::mutex m_lock;
    std::weak_ptr<RDEngagementManager> m_engagementManager;
};
