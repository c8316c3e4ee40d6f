#include "BEFeatures.h"

#include "OsFeatureFlags.h"

namespace BEFeaturesDetail {
constexpr char const* domain = "Folira";

// Shipping values are stated here too, so the engine answers the same
// whether or not the application declared its flags first.
bool isEnabled(char const* feature, bool shippingValue)
{
    if (!OsFeatureFlags::shippingValue(domain, feature))
        OsFeatureFlags::declare(domain, feature, shippingValue);
    return OsFeatureFlags::isEnabled(domain, feature);
}
}

bool BEFeatures::readingExperienceImprovementsEnabled()
{
    return BEFeaturesDetail::isEnabled("use_new_epub_reading_experience", true);
}

bool BEFeatures::vosNowPlayingVIPEREnabled()
{
    return BEFeaturesDetail::isEnabled("rdq_vos_new_audiobook_module", true);
}

bool BEFeatures::vosAudiobookPreviewsInNowPlayingEnabled()
{
    return BEFeaturesDetail::isEnabled("rdq_vos_previews_in_now_playing", false);
}
