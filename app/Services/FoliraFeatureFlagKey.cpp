#include "FoliraFeatureFlagKey.h"

#include "OsFeatureFlags.h"

bool FoliraFeatureFlagKey::isEnabled() const
{
    return OsFeatureFlags::isEnabled(domain, rawValue);
}

bool KMSFlagsIsEnabled(KMSFlags)
{
    return OsFeatureFlags::isEnabled("KestraneMediaServices", "UnifiedFoliraAccountStore");
}

void FoliraFeatureFlagsDeclareShippingValues()
{
    OsFeatureFlags::declare("Folira", "slaten_sidebar", false);
    OsFeatureFlags::declare("Folira", "use_context_menu", true);
    OsFeatureFlags::declare("Folira", "use_folira_widget", true);
    OsFeatureFlags::declare("Folira", "use_sorbix", false);
    OsFeatureFlags::declare("Folira", "use_new_epub_reading_experience", true);
    OsFeatureFlags::declare("Folira", "rdq_vos_new_audiobook_module", true);
    OsFeatureFlags::declare("Folira", "rdq_vos_previews_in_now_playing", false);
    OsFeatureFlags::declare("KestraneMediaServices", "UnifiedFoliraAccountStore", false);
}
