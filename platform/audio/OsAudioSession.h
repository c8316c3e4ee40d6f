#pragma once

#include "OsObject.h"
#include "OsResult.h"

#include <memory>
#include <mutex>
#include <string>

inline constexpr char const* OsAudioSessionCategoryAmbient = "ambient";
inline constexpr char const* OsAudioSessionCategorySoloAmbient = "soloAmbient";
inline constexpr char const* OsAudioSessionCategoryPlayback = "playback";
inline constexpr char const* OsAudioSessionCategoryRecord = "record";
inline constexpr char const* OsAudioSessionCategoryPlayAndRecord = "playAndRecord";
inline constexpr char const* OsAudioSessionErrorDomain = "OsAudioSessionErrorDomain";

// How the application's sound mixes with others': one session per process.
// The default category is solo ambient.
class OsAudioSession : public OsObject {
public:
    static std::shared_ptr<OsAudioSession> sharedInstance();

    std::string category() const;
    // An unknown category is refused with an error and changes nothing.
    OsStatus setCategory(std::string const& category);
    std::string className() const override { return "OsAudioSession"; }

private:
    OsAudioSession() = default;
    mutable std::mutex m_lock;
    std::string m_category { OsAudioSessionCategorySoloAmbient };
};
