#include "OsFeatureFlags.h"

#include "OsLog.h"
#include "OsUserDefaults.h"

#include <map>
#include <mutex>
#include <set>

namespace OsFeatureFlagsDetail {

struct Declarations {
    std::mutex lock;
    std::map<std::string, bool> shippingValues; // by defaults key
    std::set<std::string> reportedUndeclared;
};

Declarations& declarations()
{
    static Declarations instance;
    return instance;
}

std::shared_ptr<OsUserDefaults> suite()
{
    return OsUserDefaults::create(OsFeatureFlagsSuiteName);
}

} // namespace OsFeatureFlagsDetail

std::string OsFeatureFlags::defaultsKey(std::string const& domain, std::string const& feature)
{
    return domain + "/" + feature;
}

void OsFeatureFlags::declare(std::string const& domain, std::string const& feature, bool shippingValue)
{
    auto& declarations = OsFeatureFlagsDetail::declarations();
    std::lock_guard guard(declarations.lock);
    declarations.shippingValues[defaultsKey(domain, feature)] = shippingValue;
}

std::optional<bool> OsFeatureFlags::shippingValue(std::string const& domain, std::string const& feature)
{
    auto& declarations = OsFeatureFlagsDetail::declarations();
    std::lock_guard guard(declarations.lock);
    auto found = declarations.shippingValues.find(defaultsKey(domain, feature));
    if (found == declarations.shippingValues.end())
        return std::nullopt;
    return found->second;
}

bool OsFeatureFlags::isEnabled(std::string const& domain, std::string const& feature)
{
    if (auto value = overrideValue(domain, feature))
        return *value;
    if (auto value = shippingValue(domain, feature))
        return *value;
    auto& declarations = OsFeatureFlagsDetail::declarations();
    bool firstTime;
    {
        std::lock_guard guard(declarations.lock);
        firstTime = declarations.reportedUndeclared.insert(defaultsKey(domain, feature)).second;
    }
    if (firstTime) {
        static OsLog const log("com.kestrane.Folira", "FeatureFlags");
        log.fault("The feature flag {}/{} was never declared; it reads as off", OsPublic(domain), OsPublic(feature));
    }
    return false;
}

void OsFeatureFlags::setOverride(std::string const& domain, std::string const& feature, std::optional<bool> value)
{
    auto suite = OsFeatureFlagsDetail::suite();
    if (!suite)
        return;
    if (value)
        suite->setBool(*value, defaultsKey(domain, feature));
    else
        suite->removeObjectForKey(defaultsKey(domain, feature));
}

std::optional<bool> OsFeatureFlags::overrideValue(std::string const& domain, std::string const& feature)
{
    auto suite = OsFeatureFlagsDetail::suite();
    if (!suite)
        return std::nullopt;
    auto value = suite->objectForKey(defaultsKey(domain, feature));
    if (value.isNumber())
        return value.boolValue();
    if (value.isString())
        return suite->boolForKey(defaultsKey(domain, feature));
    return std::nullopt;
}

void OsFeatureFlags::removeAllOverrides()
{
    if (auto suite = OsFeatureFlagsDetail::suite())
        suite->removePersistentDomain();
}
