#pragma once

#include "YTEventReporter.h"

#include "OsObject.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RDEngagementManager;

// One engagement event the personalisation counts.
struct RDPersonalizationEventConfiguration {
    std::string eventName;
    bool operator==(RDPersonalizationEventConfiguration const&) const = default;
};

// Turns reading events into personalisation events; bound to the
// engagement manager that reports them. As an event processor of the
// analytics controllers it hears every analytics event.
class RDPersonalizationEventController : public OsObject, public YTEventProcessor {
public:
    static std::shared_ptr<RDPersonalizationEventController> create() { return create(defaultEventConfigurations()); }
    static std::shared_ptr<RDPersonalizationEventController> create(std::vector<RDPersonalizationEventConfiguration> configurations)
    {
        auto controller = std::shared_ptr<RDPersonalizationEventController>(new RDPersonalizationEventController);
        controller->m_eventConfigurations = std::move(configurations);
        return controller;
    }
    static std::vector<RDPersonalizationEventConfiguration> defaultEventConfigurations()
    {
        std::vector<RDPersonalizationEventConfiguration> configurations;
        for (auto const* name : { "bookProductPageImpression", "bookWasRead", "audiobookWasPlayed", "addToWantToRead", "downloadSample",
                 "rating", "suggestMore", "share", "bookImpression", "suggestLess", "hideBook", "removeFromWantToRead", "removeSample" })
            configurations.push_back({ name });
        return configurations;
    }
    std::vector<RDPersonalizationEventConfiguration> const& eventConfigurations() const { return m_eventConfigurations; }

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
    void processEvent(YTReportedEvent const&) override
    {
        std::lock_guard lock(m_lock);
        ++m_processedEvents;
    }
    int64_t processedEventCount() const
    {
        std::lock_guard lock(m_lock);
        return m_processedEvents;
    }
    std::string className() const override { return "RDPersonalizationEventController"; }

private:
    RDPersonalizationEventController() = default;
    std::vector<RDPersonalizationEventConfiguration> m_eventConfigurations;
    mutable std::mutex m_lock;
    std::weak_ptr<RDEngagementManager> m_engagementManager;
    int64_t m_processedEvents { 0 };
};
