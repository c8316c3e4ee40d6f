#pragma once

#include "OsAnyCancellable.h"
#include "OsClock.h"
#include "OsDispatch.h"

class OsRunLoop;

// Where the time-based and hopping operators (debounce, throttle, receiveOn)
// deliver: a dispatch queue or the main run loop. Delays follow OsClock, so
// a virtual clock drives them in tests.
class OsPublisherScheduler {
public:
    OsPublisherScheduler(OsDispatchQueueRef queue);
    OsPublisherScheduler(OsRunLoop& runLoop);

    // Runs the block soon, in submission order for a serial queue or the run loop.
    void schedule(OsBlock) const;
    // Runs the block once the delay has passed, unless the answer is cancelled
    // first; cancelling also releases the block at once.
    OsAnyCancellable scheduleAfter(OsDuration delay, OsBlock) const;

    static OsTimePoint now() { return OsClock::now(); }

private:
    OsDispatchQueueRef m_queue;
    OsRunLoop* m_runLoop { nullptr };
};
