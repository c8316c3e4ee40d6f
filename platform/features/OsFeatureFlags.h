#pragma once

#include <optional>
#include <string>
#include <string_view>

// The defaults suite that holds feature-flag overrides.
inline constexpr char const* OsFeatureFlagsSuiteName = "com.kestrane.Folira.featureflags";

// The platform's feature-flag service. Each flag is a (domain, feature) pair
// whose shipping value is stated where the flag is declared, by the
// component that owns it, at start-up. An override stored in the feature-flag
// defaults suite (under "<domain>/<feature>") wins over the shipping value;
// tests and the internal menu set overrides. A flag nobody declared is off
// (and reported once, since asking for it is a programming error).
class OsFeatureFlags {
public:
    static void declare(std::string const& domain, std::string const& feature, bool shippingValue);
    static std::optional<bool> shippingValue(std::string const& domain, std::string const& feature);

    // Read at each call, never cached, so an override takes effect at once.
    static bool isEnabled(std::string const& domain, std::string const& feature);

    // An empty value removes the override.
    static void setOverride(std::string const& domain, std::string const& feature, std::optional<bool> value);
    static std::optional<bool> overrideValue(std::string const& domain, std::string const& feature);
    static void removeAllOverrides();

    static std::string defaultsKey(std::string const& domain, std::string const& feature);
};

// The plain check for code that has the two strings at hand.
inline bool OsFeatureEnabled(std::string const& domain, std::string const& feature)
{
    return OsFeatureFlags::isEnabled(domain, feature);
}
