#include "AudiobookNowPlayingDataManager.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "RDAudiobookSleepTimer.h"

#include <gtest/gtest.h>

namespace {

struct RecordingInteractor : AudiobookNowPlayingDataManagerDelegate {
    void currentAudiobookDidChange(RDAudiobook const& audiobook) override { audiobooks.push_back(audiobook); }
    void currentChapterDidChange(std::optional<RDAudiobookChapter> const& chapter, uint64_t index) override { chapters.push_back({ chapter, index }); }
    std::vector<RDAudiobook> audiobooks;
    std::vector<std::pair<std::optional<RDAudiobookChapter>, uint64_t>> chapters;
};

}

TEST(AudiobookNowPlayingDataManager, TranslatesSleepTimerNumbersBothWays)
{
    auto timer = RDAudiobookSleepTimer::create();
    auto manager = AudiobookNowPlayingDataManager::create(RDAudiobookPlayer::create(), timer);
    // option number → choice
    std::vector<std::pair<int64_t, int64_t>> table { { 0, 0 }, { 1, 7 }, { 2, 1 }, { 3, 2 }, { 4, 3 }, { 5, 4 }, { 6, 5 }, { 7, 6 }, { 8, 8 },
        { 9, 0 }, { -1, 0 } };
    for (auto [option, choice] : table) {
        SCOPED_TRACE(option);
        timer->setSleepTimerOption(option);
        EXPECT_EQ(int64_t(manager->currentSleepTimerOption()), choice);
        if (option >= 0 && option <= 8) {
            manager->setCurrentSleepTimerOption(AudiobookNowPlayingSleepTimerOption(choice));
            EXPECT_EQ(timer->sleepTimerOption(), option) << "the tables are inverse";
        }
    }
}

TEST(AudiobookNowPlayingDataManager, FirstLaunchReadsTrueUntilFiveSecondsAfterItIsCleared)
{
    OsVirtualClockScope clock;
    auto manager = AudiobookNowPlayingDataManager::create(nullptr, nullptr);
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey("NowPlayingFirstLaunchTimestamp");
    EXPECT_TRUE(manager->isFirstLaunch());
    manager->setIsFirstLaunch(false);
    double stored = defaults->doubleForKey("NowPlayingFirstLaunchTimestamp");
    EXPECT_NE(stored, 0);
    clock.advance(4);
    EXPECT_TRUE(manager->isFirstLaunch());
    clock.advance(2);
    EXPECT_FALSE(manager->isFirstLaunch());
    manager->setIsFirstLaunch(false);
    EXPECT_EQ(defaults->doubleForKey("NowPlayingFirstLaunchTimestamp"), stored) << "an existing timestamp stays";
    manager->setIsFirstLaunch(true);
    EXPECT_TRUE(manager->isFirstLaunch());
}

TEST(AudiobookNowPlayingDataManager, RefreshTellsTheInteractorOnlyWithAnAudiobookAndRatesFollowThePlayer)
{
    auto player = RDAudiobookPlayer::create();
    auto manager = AudiobookNowPlayingDataManager::create(player, RDAudiobookSleepTimer::create());
    auto interactor = std::make_shared<RecordingInteractor>();
    manager->setDelegate(interactor);
    manager->refreshCurrentAudiobook();
    EXPECT_TRUE(interactor->audiobooks.empty());

    player->setCurrentAudiobook(RDAudiobook { "AB-1", 3600 }, 0);
    player->setCurrentChapter(RDAudiobookChapter { "Two", 600 }, 1);
    manager->refreshCurrentAudiobook();
    ASSERT_EQ(interactor->audiobooks.size(), 1u);
    EXPECT_EQ(interactor->audiobooks.front().assetID, "AB-1");
    ASSERT_EQ(interactor->chapters.size(), 1u);
    EXPECT_EQ(interactor->chapters.front().second, 1u);

    std::weak_ptr<RecordingInteractor> gone = interactor;
    interactor.reset();
    manager->refreshCurrentAudiobook(); // nothing to tell, nothing breaks

    player->setStandardRates({ 0.5, 1, 2 });
    EXPECT_EQ(manager->standardPlaybackRates(), (std::vector<float> { 0.5f, 1.f, 2.f }));
    player->setStandardRates({});
    EXPECT_TRUE(manager->standardPlaybackRates().empty());
}
