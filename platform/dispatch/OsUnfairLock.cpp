#include "OsDispatch.h"

#include "OsDispatchPrivate.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace OsUnfairLockDetail {

void futexWait(std::atomic<uint32_t>* word, uint32_t expected)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void futexWake(std::atomic<uint32_t>* word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace OsUnfairLockDetail

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

void OsUnfairLock::lock()
{
    uint32_t state = 0;
    if (m_state.compare_exchange_strong(state, 1, std::memory_order_acquire))
        return;
    // Held locks are usually released within a few hundred cycles.
    for (int i = 0; i < 64; ++i) {
        OsDispatchInternal::cpuRelax();
        state = m_state.load(std::memory_order_relaxed);
        if (state == 0 && m_state.compare_exchange_weak(state, 1, std::memory_order_acquire))
            return;
    }
    if (state != 2)
        state = m_state.exchange(2, std::memory_order_acquire);
    while (state != 0) {
        OsUnfairLockDetail::futexWait(&m_state, 2);
        state = m_state.exchange(2, std::memory_order_acquire);
    }
}

void OsUnfairLock::unlock()
{
    if (m_state.exchange(0, std::memory_order_release) == 2)
        OsUnfairLockDetail::futexWake(&m_state);
}

bool OsUnfairLock::tryLock()
{
    uint32_t state = 0;
    return m_state.compare_exchange_strong(state, 1, std::memory_order_acquire);
}
