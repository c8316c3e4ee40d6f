#include "RDAudiobookSleepTimer.h"

std::shared_ptr<RDAudiobookSleepTimer> RDAudiobookSleepTimer::defaultTimer()
{
    static auto* timer = new std::shared_ptr<RDAudiobookSleepTimer>(new RDAudiobookSleepTimer);
    return *timer;
}
