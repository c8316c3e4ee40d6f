#include "AudiobookNowPlayingDataManager.h"

#include "OsUserDefaults.h"
#include "RDAudiobookSleepTimer.h"

std::shared_ptr<AudiobookNowPlayingDataManager> AudiobookNowPlayingDataManager::create(std::shared_ptr<RDAudiobookPlayer> player,
    std::shared_ptr<RDAudiobookSleepTimer> sleepTimer, std::string firstLaunchTimestampKey)
{
    auto manager = std::shared_ptr<AudiobookNowPlayingDataManager>(new AudiobookNowPlayingDataManager);
    manager->m_player = std::move(player);
    manager->m_sleepTimer = std::move(sleepTimer);
    manager->m_firstLaunchTimestampKey = std::move(firstLaunchTimestampKey);
    return manager;
}

void AudiobookNowPlayingDataManager::refreshCurrentAudiobook()
{
    auto audiobook = m_player ? m_player->currentAudiobook() : std::nullopt;
    if (!audiobook)
        return;
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    delegate->currentAudiobookDidChange(*audiobook);
    // A negative index means the player knows no chapter position.
    auto index = m_player->currentChapterIndex();
    delegate->currentChapterDidChange(m_player->currentChapter(), index < 0 ? 0 : uint64_t(index));
}

bool AudiobookNowPlayingDataManager::isFirstLaunch() const
{
    double stored = OsUserDefaults::standardUserDefaults()->doubleForKey(m_firstLaunchTimestampKey);
    if (stored == 0)
        return true;
    return OsDate::now().timeIntervalSinceDate(OsDate { stored }) < 5;
}

void AudiobookNowPlayingDataManager::setIsFirstLaunch(bool firstLaunch)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    if (firstLaunch) {
        defaults->removeObjectForKey(m_firstLaunchTimestampKey);
        return;
    }
    if (!defaults->objectForKey(m_firstLaunchTimestampKey).isNull())
        return;
    defaults->setDouble(OsDate::now().secondsSinceReferenceDate, m_firstLaunchTimestampKey);
}

AudiobookNowPlayingSleepTimerOption AudiobookNowPlayingDataManager::choiceForOption(int64_t option)
{
    switch (option) {
    case 1:
        return AudiobookNowPlayingSleepTimerOption::endOfChapter;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return AudiobookNowPlayingSleepTimerOption(option - 1);
    case 8:
        return AudiobookNowPlayingSleepTimerOption::custom;
    default:
        return AudiobookNowPlayingSleepTimerOption::off;
    }
}

int64_t AudiobookNowPlayingDataManager::optionForChoice(AudiobookNowPlayingSleepTimerOption choice)
{
    auto number = int64_t(choice);
    if (number == 7)
        return 1;
    if (number >= 1 && number <= 6)
        return number + 1;
    if (number == 8)
        return 8;
    return 0;
}

AudiobookNowPlayingSleepTimerOption AudiobookNowPlayingDataManager::currentSleepTimerOption() const
{
    return choiceForOption(m_sleepTimer ? m_sleepTimer->sleepTimerOption() : 0);
}

void AudiobookNowPlayingDataManager::setCurrentSleepTimerOption(AudiobookNowPlayingSleepTimerOption choice)
{
    if (m_sleepTimer)
        m_sleepTimer->setSleepTimerOption(optionForChoice(choice));
}

std::vector<float> AudiobookNowPlayingDataManager::standardPlaybackRates() const
{
    std::vector<float> rates;
    if (m_player) {
        for (double rate : m_player->standardRates())
            rates.push_back(float(rate));
    }
    return rates;
}
