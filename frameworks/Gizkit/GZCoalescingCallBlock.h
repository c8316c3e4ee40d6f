#pragma once

#include "OsDispatch.h"
#include "OsObject.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Folds repeated triggers of one job: every signal within the coalescing
// delay of the first is answered by a single run of the notify block, and
// each caller's completion runs once that run has finished.
class GZCoalescingCallBlock : public OsObject {
public:
    using Completion = std::function<void()>;
    using NotifyBlock = std::function<void(Completion done)>;

    static std::shared_ptr<GZCoalescingCallBlock> create(std::string description, NotifyBlock notifyBlock,
        OsDispatchQueueRef queue = nullptr);

    std::string const& callBlockDescription() const { return m_description; }
    double coalescingDelay() const;
    void setCoalescingDelay(double seconds);

    // Asks for a run; completion (may be empty) runs on the block's queue
    // after the run that covers this signal.
    void signalWithCompletion(Completion completion = {});

private:
    GZCoalescingCallBlock() = default;
    void fire();

    std::string m_description;
    NotifyBlock m_notifyBlock;
    OsDispatchQueueRef m_queue;
    mutable std::mutex m_lock;
    double m_delay { 0 };
    bool m_scheduled { false };
    std::vector<Completion> m_waiting;
};
