#pragma once

#include "OsObject.h"
#include "RDAudiobookPlayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RDAudiobookSleepTimer;

// The now-playing module's sleep-timer choices, in their order.
enum class AudiobookNowPlayingSleepTimerOption : int64_t {
    off = 0, minutes5, minutes10, minutes15, minutes30, minutes45, hour1, endOfChapter, custom,
};

// What the data manager tells the module's interactor.
class AudiobookNowPlayingDataManagerDelegate {
public:
    virtual ~AudiobookNowPlayingDataManagerDelegate() = default;
    virtual void currentAudiobookDidChange(RDAudiobook const&) = 0;
    virtual void currentChapterDidChange(std::optional<RDAudiobookChapter> const&, uint64_t index) = 0;
};

// The data side of the now-playing module: pushes the player's audiobook
// and chapter to the interactor, keeps a first-launch flag as a timestamp in
// the standard defaults, and translates sleep-timer choices and playback
// rates between the module and the audiobook framework.
class AudiobookNowPlayingDataManager : public OsObject {
public:
    static constexpr char const* defaultFirstLaunchTimestampKey = "NowPlayingFirstLaunchTimestamp";
    static std::shared_ptr<AudiobookNowPlayingDataManager> create(std::shared_ptr<RDAudiobookPlayer> player,
        std::shared_ptr<RDAudiobookSleepTimer> sleepTimer, std::string firstLaunchTimestampKey = defaultFirstLaunchTimestampKey);

    std::shared_ptr<AudiobookNowPlayingDataManagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AudiobookNowPlayingDataManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::string const& firstLaunchTimestampKey() const { return m_firstLaunchTimestampKey; }

    void refreshCurrentAudiobook();
    bool isFirstLaunch() const;
    void setIsFirstLaunch(bool);
    AudiobookNowPlayingSleepTimerOption currentSleepTimerOption() const;
    void setCurrentSleepTimerOption(AudiobookNowPlayingSleepTimerOption);
    std::vector<float> standardPlaybackRates() const;

    static AudiobookNowPlayingSleepTimerOption choiceForOption(int64_t option);
    static int64_t optionForChoice(AudiobookNowPlayingSleepTimerOption);

    std::string className() const override { return "AudiobookNowPlayingDataManager"; }

private:
    AudiobookNowPlayingDataManager() = default;
    std::weak_ptr<AudiobookNowPlayingDataManagerDelegate> m_delegate;
    std::shared_ptr<RDAudiobookPlayer> m_player;
    std::shared_ptr<RDAudiobookSleepTimer> m_sleepTimer;
    std::string m_firstLaunchTimestampKey;
};
