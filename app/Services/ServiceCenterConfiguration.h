#pragma once

#include "AnyServiceFactory.h"

#include <memory>
#include <vector>

class ServiceCenterConfiguration {
public:
    virtual ~ServiceCenterConfiguration() = default;
    virtual std::vector<std::shared_ptr<AnyServiceFactory>> serviceFactories() const = 0;
};
