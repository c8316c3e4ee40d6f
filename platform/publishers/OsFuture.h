#pragma once

#include "OsObject.h"
#include "OsPublisher.h"
#include "OsResult.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// A publisher of one result. The attempt runs once, at creation, and is
// handed a promise; the first call of the promise settles the future (later
// calls are ignored). Every subscriber, before or after that, receives the
// value and then finished, or the failure, exactly once.
template<class T> class OsFuture : public OsObject {
public:
    using Promise = std::function<void(OsResult<T>)>;

    static std::shared_ptr<OsFuture> create(std::function<void(Promise)> const& attemptToFulfill)
    {
        auto future = std::shared_ptr<OsFuture>(new OsFuture());
        auto state = future->m_state;
        attemptToFulfill([state](OsResult<T> result) { state->fulfill(std::move(result)); });
        return future;
    }

    OsPublisher<T> eraseToAnyPublisher() const
    {
        auto state = m_state;
        return OsPublisher<T>([state](OsSubscriber<T> subscriber) { return state->subscribe(std::move(subscriber)); });
    }
    [[nodiscard]] OsAnyCancellable sink(std::function<void(T const&)> receiveValue,
        std::function<void(OsPublisherCompletion const&)> receiveCompletion = {}) const
    {
        return eraseToAnyPublisher().sink(std::move(receiveValue), std::move(receiveCompletion));
    }

    bool isSettled() const
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        return m_state->result.has_value();
    }

private:
    struct State {
        std::mutex lock;
        std::optional<OsResult<T>> result;
        std::vector<std::shared_ptr<OsSubscriber<T>>> waiting;

        static void deliver(OsSubscriber<T> const& subscriber, OsResult<T> const& result)
        {
            if (result) {
                if (subscriber.receiveValue)
                    subscriber.receiveValue(*result);
                if (subscriber.receiveCompletion)
                    subscriber.receiveCompletion(OsPublisherCompletion::finished());
            } else if (subscriber.receiveCompletion) {
                subscriber.receiveCompletion(OsPublisherCompletion::failed(result.error()));
            }
        }

        void fulfill(OsResult<T> value)
        {
            std::vector<std::shared_ptr<OsSubscriber<T>>> subscribers;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (result)
                    return;
                result.emplace(std::move(value));
                subscribers.swap(waiting);
            }
            for (auto const& subscriber : subscribers)
                deliver(*subscriber, *result);
        }

        OsAnyCancellable subscribe(OsSubscriber<T> subscriber)
        {
            auto entry = std::make_shared<OsSubscriber<T>>(std::move(subscriber));
            {
                std::unique_lock<std::mutex> guard(lock);
                if (!result) {
                    waiting.push_back(entry);
                    std::weak_ptr<State> weak = this->weakSelf;
                    return OsAnyCancellable([weak, entry] {
                        if (auto state = weak.lock()) {
                            std::lock_guard<std::mutex> guard(state->lock);
                            std::erase(state->waiting, entry);
                        }
                    });
                }
            }
            // Settled: the result no longer changes, so it is read without the lock.
            deliver(*entry, *result);
            return OsAnyCancellable();
        }

        std::weak_ptr<State> weakSelf;
    };

    OsFuture()
    {
        m_state = std::make_shared<State>();
        m_state->weakSelf = m_state;
    }

    std::shared_ptr<State> m_state;
};
