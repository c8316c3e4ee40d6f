#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Reports named engagement events with their parameters to the book-core
// framework's engagement service. This one keeps what it was told, in order.
class EngagementEventController : public OsObject {
public:
    static std::shared_ptr<EngagementEventController> create() { return std::shared_ptr<EngagementEventController>(new EngagementEventController); }
    virtual void reportEvent(std::string const& name, OsDictionary const& parameters)
    {
        std::lock_guard lock(m_lock);
        m_reported.emplace_back(name, parameters);
    }
    std::vector<std::pair<std::string, OsDictionary>> reportedEvents() const
    {
        std::lock_guard lock(m_lock);
        return m_reported;
    }

protected:
    EngagementEventController() = default;

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<std::string, OsDictionary>> m_reported;
};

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

// The reader's way to the engagement services: the event controller and the
// collector's manager.
class EngagementManager : public OsObject {
public:
    static std::shared_ptr<EngagementManager> create(std::shared_ptr<EngagementEventController> eventController = EngagementEventController::create(),
        std::shared_ptr<EngagementCollectorManager> manager = EngagementCollectorManager::create())
    {
        return std::shared_ptr<EngagementManager>(new EngagementManager(std::move(eventController), std::move(manager)));
    }
    std::shared_ptr<EngagementEventController> const& eventController() const { return m_eventController; }
    std::shared_ptr<EngagementCollectorManager> const& manager() const { return m_manager; }

private:
    EngagementManager(std::shared_ptr<EngagementEventController> eventController, std::shared_ptr<EngagementCollectorManager> manager)
        : m_eventController(std::move(eventController))
        , m_manager(std::move(manager))
    {
    }
    std::shared_ptr<EngagementEventController> m_eventController;
    std::shared_ptr<EngagementCollectorManager> m_manager;
};
