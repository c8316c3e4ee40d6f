#pragma once

#include "Service.h"

#include "OsLog.h"

#include <functional>
#include <memory>
#include <string>

class RDAppDelegate;
class RDLibrary;
class ServiceCenter;

// How the service center keeps a factory.
class AnyServiceFactory {
public:
    virtual ~AnyServiceFactory() = default;
    virtual std::shared_ptr<Service> createService(ServiceCenter&) = 0;
    virtual void setupService(std::shared_ptr<Service> const&, std::shared_ptr<RDLibrary> const&,
        std::shared_ptr<RDAppDelegate> const&) = 0;
    // Drops data that came from the cloud; calls the completion before returning.
    virtual void deleteCloudData(std::function<void()> const& completion) = 0;
    virtual std::string factoryName() const = 0;
};

// A factory of one service type.
template<class ServiceType> class ServiceFactory : public AnyServiceFactory {
public:
    virtual std::shared_ptr<ServiceType> makeService(ServiceCenter&) = 0;
    virtual void setup(std::shared_ptr<ServiceType> const&, std::shared_ptr<RDLibrary> const&,
        std::shared_ptr<RDAppDelegate> const&) = 0;

    std::shared_ptr<Service> createService(ServiceCenter& center) final { return makeService(center); }
    void setupService(std::shared_ptr<Service> const& service, std::shared_ptr<RDLibrary> const& library,
        std::shared_ptr<RDAppDelegate> const& appDelegate) final
    {
        auto typed = std::dynamic_pointer_cast<ServiceType>(service);
        if (!typed)
            OsFatalError("ServiceCenter", __LINE__,
                factoryName() + " can't set up service of type " + (service ? service->identifier() : std::string("nil")));
        setup(typed, library, appDelegate);
    }
};
