#include "AudiobookNowPlayingSharedStateProvider.h"

#include <algorithm>

std::shared_ptr<AudiobookNowPlayingSharedStateProvider> const& AudiobookNowPlayingSharedStateProvider::shared()
{
    // Made once, under the language's once-only initialisation, and kept.
    static auto const* instance = new std::shared_ptr<AudiobookNowPlayingSharedStateProvider>(new AudiobookNowPlayingSharedStateProvider);
    return *instance;
}

void AudiobookNowPlayingSharedStateProvider::addObserver(std::weak_ptr<AudiobookNowPlayingSharedStateProvidingObserver> observer)
{
    std::lock_guard guard(*m_accessLock);
    m_observers.push_back(std::move(observer));
}

size_t AudiobookNowPlayingSharedStateProvider::observerCount() const
{
    std::lock_guard guard(*m_accessLock);
    return size_t(std::count_if(m_observers.begin(), m_observers.end(), [](auto const& o) { return !o.expired(); }));
}

bool AudiobookNowPlayingSharedStateProvider::isAccessLockFree() const
{
    if (!m_accessLock->try_lock())
        return false;
    m_accessLock->unlock();
    return true;
}
