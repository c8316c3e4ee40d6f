#include "SCABridge.h"

#include "OsDevice.h"

#include "OsDispatch.h"

std::shared_ptr<SCABridge> SCABridge::sharedInstance()
{
    static auto const bridge = create();
    return bridge;
}

std::shared_ptr<SCABridge> SCABridge::create()
{
    return std::shared_ptr<SCABridge>(new SCABridge);
}

void SCABridge::bootstrapWithDataSource(std::shared_ptr<SCABridgeDataSource> const& dataSource)
{
    if (!dataSource)
        return;
    auto objects = dataSource->objectRegistrationsForBridge(*this);
    auto classNames = dataSource->classRegistrations();
    std::lock_guard lock(m_lock);
    m_objects = std::move(objects);
    m_classNames = std::move(classNames);
    m_bootstrapped = true;
}

bool SCABridge::isBootstrapped() const
{
    std::lock_guard lock(m_lock);
    return m_bootstrapped;
}

std::map<std::string, std::shared_ptr<OsObject>> SCABridge::registeredObjects() const
{
    std::lock_guard lock(m_lock);
    return m_objects;
}

std::vector<std::string> SCABridge::registeredClassNames() const
{
    std::lock_guard lock(m_lock);
    return m_classNames;
}

void SCABridge::enqueueValueCall(std::function<void()> call, char const*, int)
{
    if (call)
        OsDispatchQueue::main()->async(std::move(call));
}

std::string SCABridge::appVersion() const
{
    return OsDevice::buildVersion();
}
