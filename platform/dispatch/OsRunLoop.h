#pragma once

#include "OsClock.h"
#include "OsDispatch.h"
#include "OsObject.h"

#include <functional>
#include <memory>

// A cancellable handle of a delayed call or timer.
class OsCancellable {
public:
    virtual ~OsCancellable() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
};
using OsCancellableRef = std::shared_ptr<OsCancellable>;

// The main run loop: GLib's main context of the main thread, so the web engine
// and every other GLib-based library share it. The main queue, timers and
// platform events are its sources.
class OsRunLoop {
public:
    // The main thread's loop. The first call makes the calling thread the
    // main thread if none was set yet.
    static OsRunLoop& main();

    // Runs until stop(). Used by the application host only.
    void run();
    void stop();
    bool isRunning() const;

    // Runs one iteration; returns whether something was dispatched.
    bool runOnce(bool mayBlock);

    // Tests only, never inside a queued block: spins the loop until the
    // predicate holds or the time-out passes (real time); returns whether the
    // predicate held. The predicate is checked on the main thread.
    bool runUntil(std::function<bool()> const& predicate, OsDuration timeout);

    // Calls the block on the main thread after the delay (OsClock), unless
    // cancelled first.
    OsCancellableRef performAfterDelay(OsDuration delay, OsBlock);

    // The underlying GMainContext*, for GLib-based code of the platform layer.
    void* glibContext() const;

    // Number of sources the host must wait for before it calls the program
    // quiescent: main-queue blocks not yet run, and timers due within horizon
    // whose interval is not longer than it.
    int64_t pendingWork(OsDuration horizon) const;

    struct Impl;

private:
    friend class OsTimer;
    OsRunLoop();
    std::unique_ptr<Impl> m_impl;
};

// A timer on the main run loop, repeating or not, driven by OsClock.
class OsTimer : public OsObject, public OsCancellable {
public:
    static std::shared_ptr<OsTimer> scheduledTimer(OsDuration interval, bool repeats,
        std::function<void(OsTimer&)> block);
    void invalidate();
    bool isValid() const;
    void fire();
    OsDuration interval() const;
    OsTimePoint fireDate() const;

    void cancel() override { invalidate(); }
    bool isCancelled() const override { return !isValid(); }

    struct Impl;
    ~OsTimer() override;

private:
    friend struct OsRunLoop::Impl;
    OsTimer();
    std::unique_ptr<Impl> m_impl;
};
