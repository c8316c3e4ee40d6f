#include "RDAudiobookPlayer.h"

#include <algorithm>

std::shared_ptr<RDAudiobookPlayer> RDAudiobookPlayer::sharedInstance()
{
    static auto* player = new std::shared_ptr<RDAudiobookPlayer>(new RDAudiobookPlayer);
    return *player;
}

std::optional<std::string> RDAudiobookPlayer::currentAssetID() const
{
    std::lock_guard lock(m_lock);
    return m_assetID;
}

void RDAudiobookPlayer::setCurrentAssetID(std::optional<std::string> assetID)
{
    std::lock_guard lock(m_lock);
    m_assetID = std::move(assetID);
    m_playing = false;
    m_position = 0;
}

bool RDAudiobookPlayer::isPlaying() const
{
    std::lock_guard lock(m_lock);
    return m_playing;
}

void RDAudiobookPlayer::play()
{
    std::lock_guard lock(m_lock);
    m_playing = m_assetID.has_value();
}

void RDAudiobookPlayer::pause()
{
    std::lock_guard lock(m_lock);
    m_playing = false;
}

double RDAudiobookPlayer::position() const
{
    std::lock_guard lock(m_lock);
    return m_position;
}

void RDAudiobookPlayer::skipBy(double seconds)
{
    std::lock_guard lock(m_lock);
    m_position = std::max(0.0, m_position + seconds);
}

double RDAudiobookPlayer::rate() const
{
    std::lock_guard lock(m_lock);
    return m_rate;
}

void RDAudiobookPlayer::setRate(double rate)
{
    std::lock_guard lock(m_lock);
    m_rate = std::clamp(rate, 0.5, 3.0);
}

std::shared_ptr<RDAudiobookSleepTimer> RDAudiobookSleepTimer::defaultTimer()
{
    static auto* timer = new std::shared_ptr<RDAudiobookSleepTimer>(new RDAudiobookSleepTimer);
    return *timer;
}
