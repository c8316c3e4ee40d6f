#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The reading-engagement entry point: reading events with their properties
// go to its event controller. No result; failures are not reported.
class EngagementManager : public OsObject {
public:
    using EventController = std::function<void(std::string const& event, OsDictionary const& properties)>;

    static std::shared_ptr<EngagementManager> create(EventController eventController = {})
    {
        return std::shared_ptr<EngagementManager>(new EngagementManager(std::move(eventController)));
    }
    void setEventController(EventController controller)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_eventController = std::move(controller);
    }
    // May be called from any thread.
    void reportReadingEvent(std::string const& event, OsDictionary const& properties)
    {
        EventController controller;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            controller = m_eventController;
        }
        if (controller)
            controller(event, properties);
    }

private:
    explicit EngagementManager(EventController controller) : m_eventController(std::move(controller)) { }
    std::mutex m_lock;
    EventController m_eventController;
};
