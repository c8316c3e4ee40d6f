#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The process's audiobook player: the current audiobook, whether it plays,
// where and how fast.
class RDAudiobookPlayer : public OsObject {
public:
    static std::shared_ptr<RDAudiobookPlayer> sharedInstance();

    std::optional<std::string> currentAssetID() const;
    void setCurrentAssetID(std::optional<std::string>);
    bool isPlaying() const;
    void play();
    void pause();
    double position() const;
    // Moves by the seconds given, never before the start.
    void skipBy(double seconds);
    double rate() const;
    // Clamped to 0.5 ... 3.0.
    void setRate(double);
    std::string className() const override { return "RDAudiobookPlayer"; }

private:
    RDAudiobookPlayer() = default;
    mutable std::mutex m_lock;
    std::optional<std::string> m_assetID;
    bool m_playing { false };
    double m_position { 0 };
    double m_rate { 1.0 };
};

// The sleep timer that pauses the player.
class RDAudiobookSleepTimer : public OsObject {
public:
    static std::shared_ptr<RDAudiobookSleepTimer> defaultTimer();
    std::string className() const override { return "RDAudiobookSleepTimer"; }

private:
    RDAudiobookSleepTimer() = default;
};
