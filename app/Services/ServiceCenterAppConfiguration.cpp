#include "ServiceCenterAppConfiguration.h"

#include "FoliraFeatureFlagKey.h"
#include "ReadingActivityService.h"
#include "WidgetService.h"

#include "OsUserDefaults.h"

std::shared_ptr<ServiceCenterAppConfiguration> ServiceCenterAppConfiguration::create()
{
    return std::shared_ptr<ServiceCenterAppConfiguration>(new ServiceCenterAppConfiguration);
}

std::vector<std::shared_ptr<AnyServiceFactory>> ServiceCenterAppConfiguration::serviceFactories() const
{
    std::vector<std::shared_ptr<AnyServiceFactory>> factories;
    auto defaults = OsUserDefaults::standardUserDefaults();
    factories.push_back(std::make_shared<ReadingActivityServiceFactory>(defaults, defaults,
        HQRReadingHistoryServicesEnabled(), HQRReadingHistoryServicesFileSyncManagerEnabled()));
    if (FoliraFeatureFlagKey { "use_folira_widget" }.isEnabled())
        factories.push_back(std::make_shared<WidgetServiceFactory>());
    return factories;
}
