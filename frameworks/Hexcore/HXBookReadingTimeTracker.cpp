#include "HXBookReadingTimeTracker.h"

std::shared_ptr<HXBookReadingTimeTracker> HXBookReadingTimeTracker::sharedInstance()
{
    static auto* shared = new std::shared_ptr<HXBookReadingTimeTracker>(new HXBookReadingTimeTracker);
    return *shared;
}
