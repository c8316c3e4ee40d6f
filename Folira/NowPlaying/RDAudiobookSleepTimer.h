#pragma once

#include "OsObject.h"

#include <cstdint>
#include <memory>

// The sleep timer that pauses the audiobook player.
class RDAudiobookSleepTimer : public OsObject {
public:
    static std::shared_ptr<RDAudiobookSleepTimer> defaultTimer();
    static std::shared_ptr<RDAudiobookSleepTimer> create() { return std::shared_ptr<RDAudiobookSleepTimer>(new RDAudiobookSleepTimer); }
    // The chosen timer setting by its option number; 0 is off.
    int64_t sleepTimerOption() const { return m_sleepTimerOption; }
    void setSleepTimerOption(int64_t option) { m_sleepTimerOption = option; }
    std::string className() const override { return "RDAudiobookSleepTimer"; }

private:
    RDAudiobookSleepTimer() = default;
    int64_t m_sleepTimerOption { 0 };
};
