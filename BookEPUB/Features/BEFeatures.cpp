#include "BEFeatures.h"

#include "OsFeatureFlags.h"

namespace BEFeaturesDetail {
constexpr char const* domain = "Folira";
}

bool BEFeatures::vosAudiobookPreviewsInNowPlayingEnabled()
{
    OsFeatureFlags::declare(BEFeaturesDetail::domain, "rdq_vos_previews_in_now_playing", false);
    return OsFeatureFlags::isEnabled(BEFeaturesDetail::domain, "rdq_vos_previews_in_now_playing");
}

bool BEFeatures::readingExperienceImprovementsEnabled()
{
    OsFeatureFlags::declare(BEFeaturesDetail::domain, "ReadingExperienceImprovements", true);
    return OsFeatureFlags::isEnabled(BEFeaturesDetail::domain, "ReadingExperienceImprovements");
}
