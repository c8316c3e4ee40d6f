#pragma once

#include "OsObject.h"

#include <memory>

// The sleep timer that pauses the audiobook player.
class RDAudiobookSleepTimer : public OsObject {
public:
    static std::shared_ptr<RDAudiobookSleepTimer> defaultTimer();
    std::string className() const override { return "RDAudiobookSleepTimer"; }

private:
    RDAudiobookSleepTimer() = default;
};
