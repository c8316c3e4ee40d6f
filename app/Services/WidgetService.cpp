#include "WidgetService.h"

#include "ServiceCenter.h"

#include "GZAppGroup.h"

#include "OsUserDefaults.h"

std::shared_ptr<WidgetService> WidgetService::create(std::shared_ptr<ServiceCenter> const& serviceCenter)
{
    auto service = std::shared_ptr<WidgetService>(new WidgetService);
    service->m_serviceCenter = serviceCenter;
    return service;
}

void WidgetService::setupWithLibrary(std::shared_ptr<RDLibrary> const&)
{
    m_setupState->send(ServiceSetupState::ready);
}

std::shared_ptr<WidgetService> WidgetServiceFactory::makeService(ServiceCenter& center)
{
    return WidgetService::create(center.sharedAs<ServiceCenter>());
}

void WidgetServiceFactory::setup(std::shared_ptr<WidgetService> const& service, std::shared_ptr<RDLibrary> const& library,
    std::shared_ptr<RDAppDelegate> const&)
{
    service->setupWithLibrary(library);
}

bool WidgetService::hasWidgetConfigurations()
{
    auto value = GZAppGroup::folira()->userDefaults()->objectForKey("RDHasWidgetConfigurations");
    return value.isBool() && value.boolValue();
}
