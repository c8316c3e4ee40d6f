#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// A collector of engagement properties, registered by type.
class EngagementDonor : public OsObject {
public:
    // Records that the property named by the configuration changed.
    virtual void propertyDidChange(EngagementDonor&, std::string const& propertyConfiguration) { }
};

// The engagement collector's manager: the registered donors by type.
class EngagementCollectorManager : public OsObject {
public:
    static std::shared_ptr<EngagementCollectorManager> create() { return std::shared_ptr<EngagementCollectorManager>(new EngagementCollectorManager); }
    std::shared_ptr<EngagementDonor> donor(std::string const& type) const
    {
        std::lock_guard lock(m_lock);
        auto found = m_donors.find(type);
        return found == m_donors.end() ? nullptr : found->second;
    }
    void registerDonor(std::string const& type, std::shared_ptr<EngagementDonor> donor)
    {
        std::lock_guard lock(m_lock);
        m_donors[type] = std::move(donor);
    }

private:
    EngagementCollectorManager() = default;
    mutable std::mutex m_lock;
    std::map<std::string, std::shared_ptr<EngagementDonor>> m_donors;
};

// The reading-engagement entry point: reading events with their properties
// go to its event controller; the collector's manager keeps the donors. No
// result; failures are not reported.
class EngagementManager : public OsObject {
public:
    using EventController = std::function<void(std::string const& event, OsDictionary const& properties)>;

    static std::shared_ptr<EngagementManager> create(EventController eventController = {},
        std::shared_ptr<EngagementCollectorManager> manager = EngagementCollectorManager::create())
    {
        return std::shared_ptr<EngagementManager>(new EngagementManager(std::move(eventController), std::move(manager)));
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
    std::shared_ptr<EngagementCollectorManager> const& manager() const { return m_manager; }

private:
    EngagementManager(EventController controller, std::shared_ptr<EngagementCollectorManager> manager)
        : m_eventController(std::move(controller))
        , m_manager(std::move(manager))
    {
    }
    std::mutex m_lock;
    EventController m_eventController;
    std::shared_ptr<EngagementCollectorManager> m_manager;
};
