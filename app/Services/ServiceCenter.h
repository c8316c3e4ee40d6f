#pragma once

#include "ServiceCenterConfiguration.h"

#include "OsAnyCancellable.h"
#include "OsDispatch.h"
#include "OsObject.h"
#include "OsOperationQueue.h"

#include <map>
#include <mutex>

class ReadingActivityService;

// The registry of the application's long-lived services: made when the
// center is made, set up once the library exists, readiness published.
class ServiceCenter : public OsObject {
public:
    static std::shared_ptr<ServiceCenter> create();
    static std::shared_ptr<ServiceCenter> create(ServiceCenterConfiguration const&);
    // The object face: registered from the app configuration.
    static std::shared_ptr<ServiceCenter> initWithAppConfiguration();

    ServiceSetupState currentSetupState() const { return m_setupState->value(); }
    OsPublisher<ServiceSetupState> setupState() const { return m_setupState->eraseToAnyPublisher(); }

    template<class T> std::shared_ptr<T> registeredService(std::string const& identifier) const
    {
        auto found = m_services.find(identifier);
        return found == m_services.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second.service);
    }
    std::vector<std::string> registeredIdentifiers() const;
    // Stops the process when the reading-activity service is missing.
    std::shared_ptr<ReadingActivityService> readingActivityService() const;

    // Returns at once; a second call does nothing.
    void setupServices(std::shared_ptr<RDLibrary> const& library, std::shared_ptr<RDAppDelegate> const& appDelegate);
    void deleteCloudData(std::function<void()> const& completion);

    std::string className() const override { return "RDServiceCenter"; }

private:
    ServiceCenter() = default;
    void registerFactories(std::vector<std::shared_ptr<AnyServiceFactory>> const&);
    std::shared_ptr<OsOperationQueue> serviceQueue();
    std::shared_ptr<OsDispatchGroup> group();

    struct Entry {
        std::shared_ptr<AnyServiceFactory> factory;
        std::shared_ptr<Service> service;
    };
    std::mutex m_lazyLock;
    std::shared_ptr<OsOperationQueue> m_serviceQueue;
    std::shared_ptr<OsDispatchGroup> m_group;
    std::map<std::string, Entry> m_services;
    std::mutex m_setupLock;
    std::shared_ptr<OsCurrentValueSubject<ServiceSetupState>> m_setupState
        = OsCurrentValueSubject<ServiceSetupState>::create(ServiceSetupState::notReady);
};

using RDServiceCenter = ServiceCenter;
