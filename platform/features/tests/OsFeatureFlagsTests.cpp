#include "OsFeatureFlags.h"
#include "OsFeatureFlagsKey.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

namespace OsFeatureFlagsTestsDetail {

// A key type of the kind the components declare.
class FoliraKey : public OsFeatureFlagsKey {
public:
    explicit FoliraKey(std::string feature) : m_feature(std::move(feature)) { }
    std::string domain() const override { return "Folira"; }
    std::string feature() const override { return m_feature; }

private:
    std::string m_feature;
};

} // namespace OsFeatureFlagsTestsDetail

TEST(OsFeatureFlags, ShippingValuesUnlessOverridden)
{
    OsFeatureFlags::declare("Folira", "use_folira_widget", true);
    OsFeatureFlags::declare("Folira", "slaten_sidebar", false);

    struct Case {
        char const* feature;
        std::optional<bool> override;
        bool expected;
    } cases[] = {
        { "use_folira_widget", std::nullopt, true },
        { "slaten_sidebar", std::nullopt, false },
        { "use_folira_widget", false, false },
        { "slaten_sidebar", true, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.feature);
        OsFeatureFlags::setOverride("Folira", c.feature, c.override);
        EXPECT_EQ(OsFeatureFlags::isEnabled("Folira", c.feature), c.expected);
        EXPECT_EQ(OsFeatureFlagsTestsDetail::FoliraKey(c.feature).isEnabled(), c.expected);
        EXPECT_EQ(OsFeatureEnabled("Folira", c.feature), c.expected);
        OsFeatureFlags::setOverride("Folira", c.feature, std::nullopt);
    }
}

TEST(OsFeatureFlags, OverridesLiveInTheirDefaultsSuite)
{
    OsFeatureFlags::declare("KestraneMediaServices", "UnifiedFoliraAccountStore", false);
    OsFeatureFlags::setOverride("KestraneMediaServices", "UnifiedFoliraAccountStore", true);
    auto suite = OsUserDefaults::create(OsFeatureFlagsSuiteName);
    EXPECT_TRUE(suite->boolForKey("KestraneMediaServices/UnifiedFoliraAccountStore"));

    // Read at each use: a change made elsewhere counts at once.
    suite->setBool(false, "KestraneMediaServices/UnifiedFoliraAccountStore");
    EXPECT_FALSE(OsFeatureFlags::isEnabled("KestraneMediaServices", "UnifiedFoliraAccountStore"));
    OsFeatureFlags::removeAllOverrides();
    EXPECT_FALSE(OsFeatureFlags::overrideValue("KestraneMediaServices", "UnifiedFoliraAccountStore"));
}

TEST(OsFeatureFlags, AnUndeclaredFlagIsOffAndReportedOnce)
{
    OsLogStore::clear();
    EXPECT_FALSE(OsFeatureFlags::isEnabled("Folira", "never_declared"));
    EXPECT_FALSE(OsFeatureFlags::isEnabled("Folira", "never_declared"));
    EXPECT_EQ(OsLogStore::find("never_declared", "FeatureFlags").size(), 1u);
}
