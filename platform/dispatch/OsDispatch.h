#pragma once

#include "OsClock.h"
#include "OsObject.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

using OsBlock = std::function<void()>;

// Quality-of-service classes with the platform's raw values.
enum class OsQoSClass : uint32_t {
    UserInteractive = 0x21,
    UserInitiated = 0x19,
    Default = 0x15,
    Utility = 0x11,
    Background = 0x09,
    Unspecified = 0,
};
char const* OsQoSClassName(OsQoSClass);

// A wait time for wait(): a relative time-out or forever.
struct OsDispatchTimeout {
    std::optional<OsDuration> duration; // empty: wait forever
    static OsDispatchTimeout forever() { return {}; }
    static OsDispatchTimeout after(OsDuration d) { return { d }; }
    static OsDispatchTimeout seconds(double s) { return { OsSeconds(s) }; }
};

class OsDispatchQueue;
using OsDispatchQueueRef = std::shared_ptr<OsDispatchQueue>;

// Dispatch queues. Serial queues run one block at a time in order; concurrent
// queues run blocks in parallel (barrier blocks alone). Every queue but the
// main queue runs on the shared worker pool; the main queue is a source of
// the main run loop. A queue may target another: all blocks of queues that
// target one serial queue run one at a time on it, in submission order per
// source queue.
class OsDispatchQueue : public OsObject {
public:
    enum class Kind { Serial, Concurrent };

    struct Attributes {
        Kind kind { Kind::Serial };
        OsQoSClass qos { OsQoSClass::Unspecified };
        bool initiallyInactive { false };
        OsDispatchQueueRef target; // null: the global queue of its QoS
    };

    static OsDispatchQueueRef create(std::string label, Attributes);
    static OsDispatchQueueRef create(std::string label); // serial, active, unspecified QoS
    static OsDispatchQueueRef createSerial(std::string label, OsQoSClass qos = OsQoSClass::Unspecified);
    static OsDispatchQueueRef createConcurrent(std::string label, OsQoSClass qos = OsQoSClass::Unspecified);

    static OsDispatchQueueRef main();
    static OsDispatchQueueRef global(OsQoSClass = OsQoSClass::Default);

    // True on the process's main thread (the thread that first used the main
    // queue or run loop, normally the one that entered main()).
    static bool isMainThread();
    // Runs the block now when called on the main thread, else queues it on the
    // main queue: for answers that must reach the main thread but should not
    // wait a turn when they are already there.
    static void performOnMain(OsBlock);
    // The queue whose block is running on this thread, if any (the innermost
    // for nested sync calls).
    static OsDispatchQueueRef current();
    bool isCurrent() const;
    // The quality of service of the work running on this thread: user-
    // interactive on the main thread, Unspecified off any queue.
    static OsQoSClass currentQoS();

    ~OsDispatchQueue() override;

    std::string const& label() const;
    OsQoSClass qos() const;
    Kind kind() const;
    OsDispatchQueueRef target() const;
    // Best done before activation (or on a queue created inactive); on an
    // active queue it applies from the next time the queue starts running.
    // null: the global queue of the queue's QoS.
    void setTarget(OsDispatchQueueRef);

    void async(OsBlock);
    // Runs the block on the calling thread once every block submitted before it
    // has run, and holds the queue (or, for a concurrent queue, acts as a
    // reader) until it returns. sync on the queue already running is a
    // deadlock, as on the platform: it is reported and aborts.
    void sync(OsBlock const&);
    template<class F> auto syncResult(F&& f) -> decltype(f())
    {
        if constexpr (std::is_void_v<decltype(f())>) {
            sync([&] { f(); });
        } else {
            std::optional<decltype(f())> result;
            sync([&] { result.emplace(f()); });
            return std::move(*result);
        }
    }
    // Concurrent queues: the block runs alone, after earlier blocks finish and
    // before later ones start. On a serial queue, same as async / sync.
    void asyncBarrier(OsBlock);
    void syncBarrier(OsBlock const&);

    // Submits the block once the delay has passed on OsClock.
    void after(OsDuration delay, OsBlock);

    void activate();
    bool isActive() const;
    // Counted; a suspended queue finishes its running block and starts no more.
    void suspend();
    void resume();

    struct Impl;
    Impl& impl() { return *m_impl; }

protected:
    OsDispatchQueue();

private:
    friend struct OsDispatchQueueAccess;
    std::unique_ptr<Impl> m_impl;
};

// A serial queue with its own thread, as the platform's work loops.
class OsWorkloop {
public:
    static OsDispatchQueueRef create(std::string label, OsQoSClass qos = OsQoSClass::Default);
};

// Runs a block once per flag for the life of the process.
using OsOnceFlag = std::once_flag;
inline void OsDispatchOnce(OsOnceFlag& flag, OsBlock const& block) { std::call_once(flag, block); }

class OsDispatchGroup : public OsObject {
public:
    static std::shared_ptr<OsDispatchGroup> create();
    void enter();
    void leave(); // more leaves than enters is reported and aborts
    // True when the group emptied, false on time-out.
    bool wait(OsDispatchTimeout = OsDispatchTimeout::forever());
    // Runs the block on the queue once the group is empty (at once if it is).
    void notify(OsDispatchQueueRef, OsBlock);
    void async(OsDispatchQueueRef, OsBlock);

    struct Impl;

private:
    OsDispatchGroup();
    std::shared_ptr<Impl> m_impl;
};

class OsDispatchSemaphore : public OsObject {
public:
    static std::shared_ptr<OsDispatchSemaphore> create(int64_t value = 0);
    // Returns true when a waiter was woken.
    bool signal();
    // True when signalled, false on time-out.
    bool wait(OsDispatchTimeout = OsDispatchTimeout::forever());

    struct Impl;

private:
    explicit OsDispatchSemaphore(int64_t);
    std::unique_ptr<Impl> m_impl;
};

// An unfair lock: not recursive, no ordering promises, cheap when uncontended.
class OsUnfairLock {
public:
    void lock();
    void unlock();
    bool tryLock();
    template<class F> auto withLock(F&& f) -> decltype(f())
    {
        std::lock_guard<OsUnfairLock> guard(*this);
        return f();
    }

private:
    std::atomic<uint32_t> m_state { 0 }; // 0 free, 1 held, 2 held with waiters (futex)
};

// Marks a blocking wait on a pool thread, so the worker pool can grow when all
// its workers are blocked. Every blocking primitive of the platform uses it;
// code that blocks on something else (a pipe, a foreign lock) wraps the wait.
class OsBlockingScope {
public:
    OsBlockingScope();
    ~OsBlockingScope();
    OsBlockingScope(OsBlockingScope const&) = delete;
    OsBlockingScope& operator=(OsBlockingScope const&) = delete;

private:
    bool m_onPoolThread;
};

// Process-wide view of pending work, so the application host can tell when
// the program is quiescent.
struct OsDispatchActivity {
    // Blocks queued or running on any dispatch queue except the main queue.
    static int64_t pendingBlocks();
    // Delayed calls (after) not yet due, with the time of the earliest; with
    // `scheduledWithin`, only calls that were scheduled at most that far
    // ahead (deferred work, as against time-outs and distant timers).
    static int64_t pendingDelayedCalls(std::optional<OsTimePoint>* earliest = nullptr, std::optional<OsDuration> scheduledWithin = std::nullopt);
};
