#pragma once

#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AudiobookNowPlaying {
// A playback speed: its factor and its texts.
struct PlaybackRate {
    float value { 1 };
    std::string localizedString;
    std::string accessiblePlaybackSpeed;
    bool operator==(PlaybackRate const&) const = default;
};
}

// What the audiobook player shows: the chapters, the playing chapter, the
// time played in it and the playback speed. Main thread.
class AudiobookNowPlayingViewModel : public OsObject, public OsObservableObject {
public:
    struct Chapter {
        std::string title;
        double duration { 0 };
        bool operator==(Chapter const&) const = default;
    };

    static std::shared_ptr<AudiobookNowPlayingViewModel> create()
    {
        return std::shared_ptr<AudiobookNowPlayingViewModel>(new AudiobookNowPlayingViewModel);
    }

    OsPublished<std::vector<Chapter>> chapters { this, std::vector<Chapter> {} };
    OsPublished<int64_t> currentChapterIndex { this, 0 };
    OsPublished<double> playedInterval { this, 0 };
    OsPublished<AudiobookNowPlaying::PlaybackRate> playbackRate { this, AudiobookNowPlaying::PlaybackRate {} };

private:
    AudiobookNowPlayingViewModel() = default;
};
