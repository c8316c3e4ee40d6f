// Links: folira_platform
// Serial-queue throughput: queue 1,000,000 small blocks, then wait until they
// all ran; beside a plain mutex-and-condition-variable queue drained by one
// thread, the baseline a serial queue must not lose to.

#include "OsDispatch.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

constexpr int64_t blockCount = 1'000'000;

void BM_SerialQueueAsyncThenDrain(benchmark::State& state)
{
    auto queue = OsDispatchQueue::createSerial("bench.serial");
    int64_t counter = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < blockCount; ++i)
            queue->async([&counter] { ++counter; });
        queue->sync([] { });
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * blockCount);
}
BENCHMARK(BM_SerialQueueAsyncThenDrain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: one consumer thread, a deque of blocks, a mutex and a
// condition variable, notified on every push.
class PlainQueue {
public:
    PlainQueue()
        : m_thread([this] { run(); })
    {
    }
    ~PlainQueue()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_condition.notify_one();
        m_thread.join();
    }
    void async(std::function<void()> block)
    {
        {
            std::lock_guard lock(m_mutex);
            m_blocks.push_back(std::move(block));
            ++m_queued;
        }
        m_condition.notify_one();
    }
    void drain()
    {
        std::unique_lock lock(m_mutex);
        m_drained.wait(lock, [this] { return m_finished == m_queued; });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_condition.wait(lock, [this] { return m_stopping || !m_blocks.empty(); });
            if (m_blocks.empty())
                return;
            auto block = std::move(m_blocks.front());
            m_blocks.pop_front();
            lock.unlock();
            block();
            lock.lock();
            if (++m_finished == m_queued)
                m_drained.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::condition_variable m_drained;
    std::deque<std::function<void()>> m_blocks;
    int64_t m_queued { 0 };
    int64_t m_finished { 0 };
    bool m_stopping { false };
    std::thread m_thread;
};

void BM_MutexConditionQueueAsyncThenDrain(benchmark::State& state)
{
    PlainQueue queue;
    int64_t counter = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < blockCount; ++i)
            queue.async([&counter] { ++counter; });
        queue.drain();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * blockCount);
}
BENCHMARK(BM_MutexConditionQueueAsyncThenDrain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
