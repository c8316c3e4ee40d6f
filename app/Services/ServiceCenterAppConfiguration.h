#pragma once

#include "ServiceCenterConfiguration.h"

#include "OsObject.h"

// The configuration the application uses: the reading-activity service,
// always, and the widget service while its feature switch is on.
class ServiceCenterAppConfiguration : public OsObject, public ServiceCenterConfiguration {
public:
    static std::shared_ptr<ServiceCenterAppConfiguration> create();
    std::vector<std::shared_ptr<AnyServiceFactory>> serviceFactories() const override;
    std::string className() const override { return "RDServiceCenterAppConfiguration"; }

private:
    ServiceCenterAppConfiguration() = default;
};
