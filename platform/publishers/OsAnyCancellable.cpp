#include "OsAnyCancellable.h"

#include <mutex>

struct OsAnyCancellable::State {
    std::mutex lock;
    std::function<void()> cancelBlock;
    bool cancelled { false };

    void cancel()
    {
        std::function<void()> block;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (cancelled)
                return;
            cancelled = true;
            block = std::move(cancelBlock);
            cancelBlock = nullptr;
        }
        // Outside the lock: the block may release the last reference to
        // objects whose destructors cancel further subscriptions.
        if (block)
            block();
    }

    ~State() { cancel(); }
};

OsAnyCancellable::OsAnyCancellable(std::function<void()> cancel)
    : m_state(std::make_shared<State>())
{
    m_state->cancelBlock = std::move(cancel);
}

void OsAnyCancellable::cancel() const
{
    if (m_state)
        m_state->cancel();
}

bool OsAnyCancellable::isCancelled() const
{
    if (!m_state)
        return true;
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->cancelled;
}

void OsAnyCancellable::store(std::vector<OsAnyCancellable>& collection) const
{
    collection.push_back(*this);
}

void OsAnyCancellable::store(std::set<OsAnyCancellable>& collection) const
{
    collection.insert(*this);
}
