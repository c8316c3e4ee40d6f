#pragma once

#include "OsFeatureFlags.h"

#include <string>

// The key protocol that flag types of the components conform to: a domain
// and a feature name.
class OsFeatureFlagsKey {
public:
    virtual ~OsFeatureFlagsKey() = default;
    virtual std::string domain() const = 0;
    virtual std::string feature() const = 0;
    bool isEnabled() const { return OsFeatureFlags::isEnabled(domain(), feature()); }
};
