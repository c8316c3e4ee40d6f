#include "ServiceCenter.h"

#include "ReadingActivityService.h"
#include "ServiceCenterAppConfiguration.h"

namespace ServiceCenterDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "ServiceCenter");
    return log;
}
}

std::shared_ptr<ServiceCenter> ServiceCenter::create()
{
    return std::shared_ptr<ServiceCenter>(new ServiceCenter);
}

std::shared_ptr<ServiceCenter> ServiceCenter::create(ServiceCenterConfiguration const& configuration)
{
    auto center = create();
    // After the center exists, so that factories receive a built center.
    center->registerFactories(configuration.serviceFactories());
    return center;
}

std::shared_ptr<ServiceCenter> ServiceCenter::initWithAppConfiguration()
{
    return create(*ServiceCenterAppConfiguration::create());
}

void ServiceCenter::registerFactories(std::vector<std::shared_ptr<AnyServiceFactory>> const& factories)
{
    for (auto const& factory : factories) {
        if (!factory)
            continue;
        auto service = factory->createService(*this);
        if (!service)
            continue;
        auto identifier = service->identifier();
        ServiceCenterDetail::log().debug("Registering service: {}", OsPublic(identifier));
        m_services[identifier] = Entry { factory, service };
    }
}

std::vector<std::string> ServiceCenter::registeredIdentifiers() const
{
    std::vector<std::string> identifiers;
    for (auto const& [identifier, entry] : m_services)
        identifiers.push_back(identifier);
    return identifiers;
}

std::shared_ptr<ReadingActivityService> ServiceCenter::readingActivityService() const
{
    auto service = registeredService<ReadingActivityService>(ReadingActivityService::serviceIdentifier);
    if (!service)
        OsFatalError("ServiceCenter", __LINE__, "ReadingActivityService is not registered");
    return service;
}

std::shared_ptr<OsOperationQueue> ServiceCenter::serviceQueue()
{
    std::lock_guard lock(m_lazyLock);
    if (!m_serviceQueue) {
        m_serviceQueue = OsOperationQueue::create("com.kestrane.Folira.serviceCenter");
        m_serviceQueue->setQualityOfService(OsQoSClass::UserInitiated);
    }
    return m_serviceQueue;
}

std::shared_ptr<OsDispatchGroup> ServiceCenter::group()
{
    std::lock_guard lock(m_lazyLock);
    if (!m_group)
        m_group = OsDispatchGroup::create();
    return m_group;
}

void ServiceCenter::setupServices(std::shared_ptr<RDLibrary> const& library, std::shared_ptr<RDAppDelegate> const& appDelegate)
{
    {
        // The check and the move to settingUp are one step, so two callers
        // racing each other still set up every service once.
        std::lock_guard lock(m_setupLock);
        if (m_services.empty()) {
            m_setupState->send(ServiceSetupState::ready);
            return;
        }
        if (m_setupState->value() != ServiceSetupState::notReady)
            return;
        ServiceCenterDetail::log().debug("Started setting up services");
        m_setupState->send(ServiceSetupState::settingUp);
    }
    auto tokens = std::make_shared<std::vector<OsAnyCancellable>>();
    auto setupGroup = group();
    auto queue = serviceQueue();
    auto weak = weakAs<ServiceCenter>();
    for (auto const& [identifier, entry] : m_services) {
        setupGroup->enter();
        auto left = std::make_shared<std::atomic<bool>>(false);
        tokens->push_back(entry.service->setupState()->sink([weak, setupGroup, left](ServiceSetupState state) {
            if (!weak.lock())
                return;
            if (state == ServiceSetupState::ready && !left->exchange(true))
                setupGroup->leave();
        }));
        queue->addOperationWithBlock([factory = entry.factory, service = entry.service, library, appDelegate] {
            factory->setupService(service, library, appDelegate);
        });
    }
    setupGroup->notify(OsDispatchQueue::main(), [weak, tokens] {
        auto count = int64_t(tokens->size());
        ServiceCenterDetail::log().debug("Finished setting up {} service{}", OsPublic(count), OsPublic(std::string(count == 1 ? "" : "s")));
        tokens->clear();
        if (auto self = weak.lock())
            self->m_setupState->send(ServiceSetupState::ready);
    });
}

void ServiceCenter::deleteCloudData(std::function<void()> const& completion)
{
    for (auto const& [identifier, entry] : m_services)
        entry.factory->deleteCloudData([] { });
    if (completion)
        completion();
}
