#include "OsDispatchWait.h"

#include "OsDispatchPrivate.h"

#include <chrono>

namespace OsDispatchWaitDetail {

void clockMoved(void* context)
{
    static_cast<std::condition_variable*>(context)->notify_all();
}

} // namespace OsDispatchWaitDetail

bool OsDispatchWaitOnClock(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
    OsDispatchTimeout timeout, std::function<bool()> const& ready)
{
    if (ready())
        return true;
    if (!timeout.duration) {
        condition.wait(lock, ready);
        return true;
    }
    if (*timeout.duration <= OsDuration::zero())
        return false;
    auto deadline = OsDispatchInternal::deadlineAfter(OsClock::now(), *timeout.duration);
    // The observer only notifies (it takes no lock of ours), so registering
    // it under our lock cannot invert lock order with a clock advance.
    uint64_t token = OsClock::addAdvanceObserver(&OsDispatchWaitDetail::clockMoved, &condition);
    bool result;
    for (;;) {
        if (ready()) {
            result = true;
            break;
        }
        auto now = OsClock::now();
        if (now >= deadline) {
            result = false;
            break;
        }
        if (OsClock::isVirtual()) {
            // Advances notify; the slice covers one that raced our check.
            condition.wait_for(lock, std::chrono::milliseconds(20));
        } else {
            condition.wait_until(lock, deadline);
        }
    }
    OsClock::removeAdvanceObserver(token);
    return result;
}
