#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>
#include <vector>

// Told when the shared now-playing state changes.
class AudiobookNowPlayingSharedStateProvidingObserver {
public:
    virtual ~AudiobookNowPlayingSharedStateProvidingObserver() = default;
    virtual void nowPlayingSharedStateDidChange() { }
};

// The state every now-playing screen of the process shares: one instance,
// made on first use from any thread and never replaced.
class AudiobookNowPlayingSharedStateProvider : public OsObject {
public:
    static std::shared_ptr<AudiobookNowPlayingSharedStateProvider> const& shared();
    std::string className() const override { return "AudiobookNowPlayingSharedStateProvider"; }

    // Observers are held weakly.
    void addObserver(std::weak_ptr<AudiobookNowPlayingSharedStateProvidingObserver>);
    size_t observerCount() const;
    // Whether the access lock is free now.
    bool isAccessLockFree() const;

private:
    AudiobookNowPlayingSharedStateProvider() : m_accessLock(std::make_unique<std::mutex>()) { }
    std::unique_ptr<std::mutex> m_accessLock;
    std::vector<std::weak_ptr<AudiobookNowPlayingSharedStateProvidingObserver>> m_observers;
};
