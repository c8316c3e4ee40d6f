#include "BEFeatures.h"
#include "OsFeatureFlags.h"

#include <gtest/gtest.h>

TEST(BEFeatures, AnswersTheServicesCurrentValueOfEachSwitchAtEveryCall)
{
    struct Switch {
        char const* feature;
        bool (*read)();
    };
    Switch const switches[] = {
        { "use_new_epub_reading_experience", BEFeatures::readingExperienceImprovementsEnabled },
        { "rdq_vos_new_audiobook_module", BEFeatures::vosNowPlayingVIPEREnabled },
        { "rdq_vos_previews_in_now_playing", BEFeatures::vosAudiobookPreviewsInNowPlayingEnabled },
    };
    EXPECT_TRUE(BEFeatures::readingExperienceImprovementsEnabled());
    EXPECT_TRUE(BEFeatures::vosNowPlayingVIPEREnabled());
    EXPECT_FALSE(BEFeatures::vosAudiobookPreviewsInNowPlayingEnabled());
    for (auto const& s : switches) {
        SCOPED_TRACE(s.feature);
        OsFeatureFlags::setOverride("Folira", s.feature, false);
        EXPECT_FALSE(s.read());
        OsFeatureFlags::setOverride("Folira", s.feature, true);
        EXPECT_TRUE(s.read());
    }
}
