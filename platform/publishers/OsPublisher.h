#pragma once

#include "OsAnyCancellable.h"
#include "OsClock.h"
#include "OsError.h"
#include "OsPublisherScheduler.h"

#include <atomic>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// The value of publishers of empty events.
struct OsVoid {
    bool operator==(OsVoid const&) const = default;
};

// How a publisher ends: finished, or failed with an error.
struct OsPublisherCompletion {
    std::optional<OsError> failure;

    static OsPublisherCompletion finished() { return {}; }
    static OsPublisherCompletion failed(OsError error) { return { std::move(error) }; }
    bool isFinished() const { return !failure; }
};

// The receiving end of one subscription.
template<class Output> struct OsSubscriber {
    std::function<void(Output const&)> receiveValue;
    std::function<void(OsPublisherCompletion const&)> receiveCompletion;
};

template<class Output> class OsPublisher;

namespace OsPublisherDetail {

// The end of a chain: the blocks of one sink. Cancelling or completing drops
// the blocks (and what they captured); a delivery already running keeps its
// own reference until it returns, so a block may cancel its own subscription.
template<class Output> class SinkState {
public:
    struct Blocks {
        std::function<void(Output const&)> value;
        std::function<void(OsPublisherCompletion const&)> completion;
    };

    explicit SinkState(Blocks blocks) : m_blocks(std::make_shared<Blocks>(std::move(blocks))) { }

    void receive(Output const& value)
    {
        std::shared_ptr<Blocks> blocks;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            blocks = m_blocks;
        }
        if (blocks && blocks->value)
            blocks->value(value);
    }

    void complete(OsPublisherCompletion const& completion)
    {
        std::shared_ptr<Blocks> blocks;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            blocks = std::move(m_blocks);
            m_blocks = nullptr;
        }
        if (blocks && blocks->completion)
            blocks->completion(completion);
    }

    void cancel()
    {
        std::shared_ptr<Blocks> blocks;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            blocks = std::move(m_blocks);
            m_blocks = nullptr;
        }
    }

private:
    std::mutex m_lock;
    std::shared_ptr<Blocks> m_blocks;
};

// Holds the upstream subscriptions of an operator so that cancelling the
// operator cancels them, also when the cancel comes before they are known.
class UpstreamSet {
public:
    void add(OsAnyCancellable upstream)
    {
        bool cancelled;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            cancelled = m_cancelled;
            if (!cancelled)
                m_upstreams.push_back(upstream);
        }
        if (cancelled)
            upstream.cancel();
    }
    void cancel()
    {
        std::vector<OsAnyCancellable> upstreams;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_cancelled = true;
            upstreams.swap(m_upstreams);
        }
        for (auto& upstream : upstreams)
            upstream.cancel();
    }
    bool isCancelled()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_cancelled;
    }

private:
    std::mutex m_lock;
    bool m_cancelled { false };
    std::vector<OsAnyCancellable> m_upstreams;
};

template<class Output, class... Inputs> class CombineLatestState;

} // namespace OsPublisherDetail

// A type-erased publisher: a recipe that, for each subscriber, starts one
// subscription and answers its cancellable. Values are delivered on the
// thread that sends them unless an operator moves them (receiveOn, debounce,
// throttle). A default publisher never emits.
template<class Output> class OsPublisher {
public:
    using OutputType = Output;
    using SubscribeFunction = std::function<OsAnyCancellable(OsSubscriber<Output>)>;

    OsPublisher() = default;
    explicit OsPublisher(SubscribeFunction subscribe) : m_subscribe(std::move(subscribe)) { }

    OsAnyCancellable subscribe(OsSubscriber<Output> subscriber) const
    {
        if (!m_subscribe)
            return OsAnyCancellable();
        return m_subscribe(std::move(subscriber));
    }

    // Receives every value, then the completion (when the publisher ends).
    [[nodiscard]] OsAnyCancellable sink(std::function<void(Output const&)> receiveValue,
        std::function<void(OsPublisherCompletion const&)> receiveCompletion = {}) const
    {
        using State = OsPublisherDetail::SinkState<Output>;
        auto state = std::make_shared<State>(typename State::Blocks { std::move(receiveValue), std::move(receiveCompletion) });
        OsAnyCancellable upstream = subscribe(OsSubscriber<Output> {
            [state](Output const& value) { state->receive(value); },
            [state](OsPublisherCompletion const& completion) { state->complete(completion); },
        });
        return OsAnyCancellable([state, upstream] {
            state->cancel();
            upstream.cancel();
        });
    }

    OsPublisher eraseToAnyPublisher() const { return *this; }

    template<class F> auto map(F transform) const -> OsPublisher<std::decay_t<std::invoke_result_t<F&, Output const&>>>
    {
        using Mapped = std::decay_t<std::invoke_result_t<F&, Output const&>>;
        auto upstream = *this;
        return OsPublisher<Mapped>([upstream, transform](OsSubscriber<Mapped> downstream) {
            auto receiveValue = downstream.receiveValue;
            return upstream.subscribe(OsSubscriber<Output> {
                [transform, receiveValue](Output const& value) mutable { receiveValue(transform(value)); },
                downstream.receiveCompletion,
            });
        });
    }

    OsPublisher filter(std::function<bool(Output const&)> isIncluded) const
    {
        auto upstream = *this;
        return OsPublisher([upstream, isIncluded](OsSubscriber<Output> downstream) {
            auto receiveValue = downstream.receiveValue;
            return upstream.subscribe(OsSubscriber<Output> {
                [isIncluded, receiveValue](Output const& value) {
                    if (isIncluded(value))
                        receiveValue(value);
                },
                downstream.receiveCompletion,
            });
        });
    }

    // Drops a value equal to the one delivered just before it.
    OsPublisher removeDuplicates() const
        requires std::equality_comparable<Output>
    {
        return removeDuplicates([](Output const& a, Output const& b) { return a == b; });
    }

    OsPublisher removeDuplicates(std::function<bool(Output const&, Output const&)> areEquivalent) const
    {
        auto upstream = *this;
        return OsPublisher([upstream, areEquivalent](OsSubscriber<Output> downstream) {
            struct State {
                std::mutex lock;
                std::optional<Output> last;
            };
            auto state = std::make_shared<State>();
            auto receiveValue = downstream.receiveValue;
            return upstream.subscribe(OsSubscriber<Output> {
                [state, areEquivalent, receiveValue](Output const& value) {
                    {
                        std::lock_guard<std::mutex> guard(state->lock);
                        if (state->last && areEquivalent(*state->last, value))
                            return;
                        state->last = value;
                    }
                    receiveValue(value);
                },
                downstream.receiveCompletion,
            });
        });
    }

    // Leaves out the first count values.
    OsPublisher dropFirst(size_t count = 1) const
    {
        auto upstream = *this;
        return OsPublisher([upstream, count](OsSubscriber<Output> downstream) {
            auto seen = std::make_shared<std::atomic<size_t>>(0);
            auto receiveValue = downstream.receiveValue;
            return upstream.subscribe(OsSubscriber<Output> {
                [seen, count, receiveValue](Output const& value) {
                    if (seen->fetch_add(1) >= count)
                        receiveValue(value);
                },
                downstream.receiveCompletion,
            });
        });
    }

    // Delivers the value first, then everything this publisher delivers.
    OsPublisher prepend(Output first) const
    {
        auto upstream = *this;
        return OsPublisher([upstream, first](OsSubscriber<Output> downstream) {
            downstream.receiveValue(first);
            return upstream.subscribe(std::move(downstream));
        });
    }

    // Tuples of the latest value of each publisher, once each has delivered
    // one; finishes when all have finished, fails when one fails.
    template<class B> OsPublisher<std::tuple<Output, B>> combineLatest(OsPublisher<B> const& other) const;
    template<class B, class C>
    OsPublisher<std::tuple<Output, B, C>> combineLatest(OsPublisher<B> const& second, OsPublisher<C> const& third) const;

    // Delivers a value once no newer one has come for the duration; a value
    // pending at the end is delivered before the completion.
    OsPublisher debounce(OsDuration dueTime, OsPublisherScheduler scheduler) const;
    // At most one value per interval: the first at once, then at the end of
    // each interval the newest (latest) or the oldest value that came in it.
    OsPublisher throttle(OsDuration interval, OsPublisherScheduler scheduler, bool latest) const;
    // Delivers values and completion on the scheduler.
    OsPublisher receiveOn(OsPublisherScheduler scheduler) const;

private:
    SubscribeFunction m_subscribe;
};

namespace OsPublisherDetail {

template<class Output, class... Inputs> class CombineLatestState {
public:
    explicit CombineLatestState(OsSubscriber<Output> downstream) : m_downstream(std::move(downstream)) { }

    template<size_t I, class T> void receive(T const& value)
    {
        std::optional<Output> combined;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_terminated)
                return;
            std::get<I>(m_latest) = value;
            combined = makeTuple(std::index_sequence_for<Inputs...>());
        }
        if (combined)
            m_downstream.receiveValue(*combined);
    }

    void complete(OsPublisherCompletion const& completion)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_terminated)
                return;
            if (completion.isFinished() && ++m_finishedCount < sizeof...(Inputs))
                return;
            m_terminated = true;
        }
        upstreams.cancel();
        m_downstream.receiveCompletion(completion);
    }

    UpstreamSet upstreams;

private:
    template<size_t... I> std::optional<Output> makeTuple(std::index_sequence<I...>)
    {
        if ((std::get<I>(m_latest) && ...))
            return Output(*std::get<I>(m_latest)...);
        return std::nullopt;
    }

    std::mutex m_lock;
    std::tuple<std::optional<Inputs>...> m_latest;
    size_t m_finishedCount { 0 };
    bool m_terminated { false };
    OsSubscriber<Output> m_downstream;
};

template<class State, size_t I, class T> void combineLatestSubscribe(std::shared_ptr<State> const& state, OsPublisher<T> const& publisher)
{
    if (state->upstreams.isCancelled())
        return;
    std::weak_ptr<State> weak = state;
    state->upstreams.add(publisher.subscribe(OsSubscriber<T> {
        [state](T const& value) { state->template receive<I>(value); },
        [weak](OsPublisherCompletion const& completion) {
            if (auto strong = weak.lock())
                strong->complete(completion);
        },
    }));
}

template<class... Inputs, size_t... I>
OsPublisher<std::tuple<Inputs...>> combineLatest(std::tuple<OsPublisher<Inputs>...> publishers, std::index_sequence<I...>)
{
    using Output = std::tuple<Inputs...>;
    return OsPublisher<Output>([publishers](OsSubscriber<Output> downstream) {
        using State = CombineLatestState<Output, Inputs...>;
        auto state = std::make_shared<State>(std::move(downstream));
        (combineLatestSubscribe<State, I>(state, std::get<I>(publishers)), ...);
        return OsAnyCancellable([state] { state->upstreams.cancel(); });
    });
}

// Debounce and throttle hold back at most one value behind a timer. On
// completion the held value goes out first; a cancel drops it.
template<class State, class Output>
std::function<void(OsPublisherCompletion const&)> completeAfterHeldValue(std::shared_ptr<State> state, OsPublisherScheduler scheduler,
    std::function<void(Output const&)> receiveValue, std::function<void(OsPublisherCompletion const&)> receiveCompletion)
{
    return [state, scheduler, receiveValue, receiveCompletion](OsPublisherCompletion const& completion) {
        std::optional<Output> pending;
        OsAnyCancellable timer;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            if (state->terminated)
                return;
            state->terminated = true;
            pending = std::move(state->pending);
            state->pending.reset();
            timer = std::move(state->timer);
        }
        timer.cancel();
        scheduler.schedule([pending, completion, receiveValue, receiveCompletion] {
            if (pending)
                receiveValue(*pending);
            receiveCompletion(completion);
        });
    };
}

template<class State> OsAnyCancellable cancelDroppingHeldValue(std::shared_ptr<State> state, OsAnyCancellable upstreamCancellable)
{
    return OsAnyCancellable([state, upstreamCancellable] {
        upstreamCancellable.cancel();
        OsAnyCancellable timer;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->terminated = true;
            state->pending.reset();
            timer = std::move(state->timer);
        }
        timer.cancel();
    });
}

} // namespace OsPublisherDetail

// combineLatest of any number of publishers, as a free function.
template<class... Inputs> OsPublisher<std::tuple<Inputs...>> OsCombineLatest(OsPublisher<Inputs> const&... publishers)
{
    return OsPublisherDetail::combineLatest<Inputs...>(std::make_tuple(publishers...), std::index_sequence_for<Inputs...>());
}

template<class Output>
template<class B>
OsPublisher<std::tuple<Output, B>> OsPublisher<Output>::combineLatest(OsPublisher<B> const& other) const
{
    return OsCombineLatest(*this, other);
}

template<class Output>
template<class B, class C>
OsPublisher<std::tuple<Output, B, C>> OsPublisher<Output>::combineLatest(OsPublisher<B> const& second, OsPublisher<C> const& third) const
{
    return OsCombineLatest(*this, second, third);
}

template<class Output> OsPublisher<Output> OsPublisher<Output>::receiveOn(OsPublisherScheduler scheduler) const
{
    auto upstream = *this;
    return OsPublisher([upstream, scheduler](OsSubscriber<Output> downstream) {
        auto receiveValue = downstream.receiveValue;
        auto receiveCompletion = downstream.receiveCompletion;
        return upstream.subscribe(OsSubscriber<Output> {
            [scheduler, receiveValue](Output const& value) { scheduler.schedule([receiveValue, value] { receiveValue(value); }); },
            [scheduler, receiveCompletion](OsPublisherCompletion const& completion) {
                scheduler.schedule([receiveCompletion, completion] { receiveCompletion(completion); });
            },
        });
    });
}

template<class Output> OsPublisher<Output> OsPublisher<Output>::debounce(OsDuration dueTime, OsPublisherScheduler scheduler) const
{
    auto upstream = *this;
    return OsPublisher([upstream, dueTime, scheduler](OsSubscriber<Output> downstream) {
        struct State {
            std::mutex lock;
            uint64_t generation { 0 };
            std::optional<Output> pending;
            OsAnyCancellable timer;
            bool terminated { false };
        };
        auto state = std::make_shared<State>();
        auto receiveValue = downstream.receiveValue;
        auto receiveCompletion = downstream.receiveCompletion;
        OsAnyCancellable upstreamCancellable = upstream.subscribe(OsSubscriber<Output> {
            [state, dueTime, scheduler, receiveValue](Output const& value) {
                OsAnyCancellable replaced;
                std::lock_guard<std::mutex> guard(state->lock);
                if (state->terminated)
                    return;
                uint64_t generation = ++state->generation;
                state->pending = value;
                replaced = std::move(state->timer);
                std::weak_ptr<State> weak = state;
                state->timer = scheduler.scheduleAfter(dueTime, [weak, generation, receiveValue] {
                    auto state = weak.lock();
                    if (!state)
                        return;
                    std::optional<Output> due;
                    {
                        std::lock_guard<std::mutex> guard(state->lock);
                        if (state->generation != generation || state->terminated)
                            return;
                        due = std::move(state->pending);
                        state->pending.reset();
                    }
                    if (due)
                        receiveValue(*due);
                });
            },
            OsPublisherDetail::completeAfterHeldValue(state, scheduler, receiveValue, receiveCompletion),
        });
        return OsPublisherDetail::cancelDroppingHeldValue(state, std::move(upstreamCancellable));
    });
}

template<class Output>
OsPublisher<Output> OsPublisher<Output>::throttle(OsDuration interval, OsPublisherScheduler scheduler, bool latest) const
{
    auto upstream = *this;
    return OsPublisher([upstream, interval, scheduler, latest](OsSubscriber<Output> downstream) {
        struct State {
            std::mutex lock;
            std::optional<OsTimePoint> lastEmission;
            std::optional<Output> pending;
            bool timerScheduled { false };
            OsAnyCancellable timer;
            bool terminated { false };
        };
        auto state = std::make_shared<State>();
        auto receiveValue = downstream.receiveValue;
        auto receiveCompletion = downstream.receiveCompletion;
        OsAnyCancellable upstreamCancellable = upstream.subscribe(OsSubscriber<Output> {
            [state, interval, scheduler, latest, receiveValue](Output const& value) {
                std::unique_lock<std::mutex> guard(state->lock);
                if (state->terminated)
                    return;
                OsTimePoint now = OsPublisherScheduler::now();
                if (!state->timerScheduled && (!state->lastEmission || now - *state->lastEmission >= interval)) {
                    state->lastEmission = now;
                    guard.unlock();
                    scheduler.schedule([receiveValue, value] { receiveValue(value); });
                    return;
                }
                if (latest || !state->pending)
                    state->pending = value;
                if (state->timerScheduled)
                    return;
                state->timerScheduled = true;
                OsDuration delay = *state->lastEmission + interval - now;
                if (delay < OsDuration::zero())
                    delay = OsDuration::zero();
                std::weak_ptr<State> weak = state;
                state->timer = scheduler.scheduleAfter(delay, [weak, receiveValue] {
                    auto state = weak.lock();
                    if (!state)
                        return;
                    std::optional<Output> due;
                    {
                        std::lock_guard<std::mutex> guard(state->lock);
                        state->timerScheduled = false;
                        if (state->terminated || !state->pending)
                            return;
                        due = std::move(state->pending);
                        state->pending.reset();
                        state->lastEmission = OsPublisherScheduler::now();
                    }
                    receiveValue(*due);
                });
            },
            OsPublisherDetail::completeAfterHeldValue(state, scheduler, receiveValue, receiveCompletion),
        });
        return OsPublisherDetail::cancelDroppingHeldValue(state, std::move(upstreamCancellable));
    });
}
