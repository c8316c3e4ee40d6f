#include "OsDispatchPrivate.h"

#include "OsLog.h"

#include <chrono>

namespace OsDispatchSyncDetail {

// The serial queue of the chain that this thread already holds, if any.
OsDispatchQueue::Impl const* heldQueueOfChain(OsDispatchQueue::Impl const& start)
{
    for (auto* q = &start; q; q = q->target()) {
        if (!q->isExclusive())
            continue;
        for (auto* frame = OsDispatchInternal::t_currentFrame; frame; frame = frame->previous) {
            for (auto* held = &OsDispatchQueueAccess::impl(*frame->queue); held; held = held->target()) {
                if (held == q)
                    return q;
            }
        }
    }
    return nullptr;
}

void perform(OsDispatchQueue& queue, OsBlock const& block, bool barrier)
{
    auto& impl = OsDispatchQueueAccess::impl(queue);
    if (auto* held = heldQueueOfChain(impl)) {
        OS_FATAL("sync onto queue \"" + queue.label() + "\" from work that holds queue \"" + held->m_label
            + "\" would wait for itself forever");
    }
    if (impl.isRoot()) {
        OsDispatchInternal::FrameScope frame(&queue);
        if (block)
            block();
        return;
    }

    OsDispatchInternal::SyncRequest request { &block, &queue, barrier, impl.isMainBound(), OsDispatchInternal::isMainThread() };
    impl.syncAcquire(request);

    bool ranOnMain = false;
    if (!request.ready) {
        auto& state = *request.state;
        std::unique_lock lock(state.mutex);
        if (request.mainBound && request.callerIsMain) {
            // The main thread cannot wait for itself: it runs the main queue
            // here until the block's turn comes (outside any main-queue
            // block, so nothing runs re-entrantly).
            auto& main = OsMainQueueImpl();
            while (!state.go && !state.finished) {
                lock.unlock();
                if (main.takeDrainRequest())
                    main.drain(&state.settled);
                lock.lock();
                if (!state.go && !state.finished && !main.hasDrainRequest())
                    state.condition.wait_for(lock, std::chrono::milliseconds(1));
            }
        } else {
            OsBlockingScope blocking;
            state.condition.wait(lock, [&] { return state.go || state.finished; });
        }
        ranOnMain = state.finished;
    }
    if (!ranOnMain) {
        OsDispatchInternal::FrameScope frame(&queue);
        if (block)
            block();
    }
    if (request.state)
        request.state->signalDone();
    for (int i = request.heldCount - 1; i >= 0; --i)
        request.heldAt(i).impl->syncRelease(request.heldAt(i).barrier);
}

} // namespace OsDispatchSyncDetail

OsDispatchInternal::SyncState& OsDispatchInternal::SyncRequest::ensureState()
{
    if (!state)
        state = std::make_shared<SyncState>();
    return *state;
}

void OsDispatchInternal::SyncRequest::complete()
{
    if (state)
        state->signalGo();
    else
        ready = true;
}

void OsDispatchInternal::SyncState::signalGo()
{
    std::lock_guard lock(mutex);
    go = true;
    settled.store(true);
    condition.notify_all();
}

void OsDispatchInternal::SyncState::signalDone()
{
    std::lock_guard lock(mutex);
    done = true;
    condition.notify_all();
}

void OsDispatchInternal::SyncState::kick()
{
    std::lock_guard lock(mutex);
    ++kicks;
    condition.notify_all();
}

void OsDispatchInternal::SyncState::invoke()
{
    auto keep = std::move(self);
    auto* r = request;
    if (r->mainBound) {
        // Blocks of queues bound to the main queue run on the main thread,
        // which is where the drainer that reached us runs.
        {
            FrameScope frame(r->queue);
            if (*r->block)
                (*r->block)();
        }
        std::lock_guard lock(mutex);
        finished = true;
        settled.store(true);
        condition.notify_all();
        return;
    }
    signalGo();
    // Everything above this queue stays held until the caller's block returns.
    OsBlockingScope blocking;
    std::unique_lock lock(mutex);
    condition.wait(lock, [this] { return done; });
}

void OsDispatchInternal::SyncState::discard()
{
    self.reset();
}

void OsDispatchQueue::sync(OsBlock const& block)
{
    OsDispatchSyncDetail::perform(*this, block, false);
}

void OsDispatchQueue::syncBarrier(OsBlock const& block)
{
    OsDispatchSyncDetail::perform(*this, block, true);
}
