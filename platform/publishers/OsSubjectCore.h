#pragma once

#include "OsPublisher.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The subscriber list shared by the subjects and published properties.
// Sending may happen on any thread; each subscription receives its events
// one at a time and in order (a subscriber added while a value is being
// sent gets its first value before any later one). Delivery happens outside
// the list's lock, so a subscriber may subscribe, cancel or send from its
// own callback.
template<class T> class OsSubjectCore : public std::enable_shared_from_this<OsSubjectCore<T>> {
public:
    struct Subscription {
        std::recursive_mutex deliveryLock;
        OsSubscriber<T> subscriber;
        bool active { true }; // guarded by deliveryLock
    };
    using SubscriptionRef = std::shared_ptr<Subscription>;

    // Adds a subscriber. initialValue is read under the list's lock, so that
    // what it answers and the sends that follow are seen in order; when it
    // answers a value the subscriber gets that value first.
    OsAnyCancellable subscribe(OsSubscriber<T> subscriber, std::function<std::optional<T>()> const& initialValue = {})
    {
        auto subscription = std::make_shared<Subscription>();
        subscription->subscriber = std::move(subscriber);
        std::unique_lock<std::recursive_mutex> delivery(subscription->deliveryLock);
        std::optional<T> initial;
        std::optional<OsPublisherCompletion> completion;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_completion) {
                completion = m_completion;
            } else {
                m_subscriptions.push_back(subscription);
                if (initialValue)
                    initial = initialValue();
            }
        }
        if (completion) {
            subscription->active = false;
            auto receiveCompletion = std::move(subscription->subscriber.receiveCompletion);
            subscription->subscriber = {};
            delivery.unlock();
            if (receiveCompletion)
                receiveCompletion(*completion);
            return OsAnyCancellable();
        }
        if (initial && subscription->subscriber.receiveValue)
            subscription->subscriber.receiveValue(*initial);
        delivery.unlock();

        std::weak_ptr<OsSubjectCore> weakCore = this->weak_from_this();
        std::weak_ptr<Subscription> weakSubscription = subscription;
        return OsAnyCancellable([weakCore, weakSubscription] {
            auto subscription = weakSubscription.lock();
            if (!subscription)
                return;
            if (auto core = weakCore.lock())
                core->remove(subscription);
            OsSubscriber<T> released;
            {
                std::lock_guard<std::recursive_mutex> delivery(subscription->deliveryLock);
                subscription->active = false;
                released = std::move(subscription->subscriber);
                subscription->subscriber = {};
            }
        });
    }

    // The current subscriptions, taken under the list's lock; with update
    // given, it runs inside the same lock (to store a value atomically with
    // the choice of who receives it).
    std::vector<SubscriptionRef> snapshot(std::function<void()> const& update = {})
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_completion)
            return {};
        if (update)
            update();
        return m_subscriptions;
    }

    static void deliver(std::vector<SubscriptionRef> const& subscriptions, T const& value)
    {
        for (auto const& subscription : subscriptions) {
            std::lock_guard<std::recursive_mutex> delivery(subscription->deliveryLock);
            // Copied, so that cancelling from inside the callback cannot
            // destroy the block while it runs.
            if (!subscription->active || !subscription->subscriber.receiveValue)
                continue;
            auto receiveValue = subscription->subscriber.receiveValue;
            receiveValue(value);
        }
    }

    void send(T const& value) { deliver(snapshot(), value); }

    void sendCompletion(OsPublisherCompletion const& completion)
    {
        std::vector<SubscriptionRef> subscriptions;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_completion)
                return;
            m_completion = completion;
            subscriptions.swap(m_subscriptions);
        }
        for (auto const& subscription : subscriptions) {
            std::function<void(OsPublisherCompletion const&)> receiveCompletion;
            {
                std::lock_guard<std::recursive_mutex> delivery(subscription->deliveryLock);
                if (!subscription->active)
                    continue;
                subscription->active = false;
                receiveCompletion = std::move(subscription->subscriber.receiveCompletion);
                subscription->subscriber = {};
            }
            if (receiveCompletion)
                receiveCompletion(completion);
        }
    }

    // Runs the block under the list's lock (for state read by initialValue).
    template<class F> auto withLock(F&& block) -> decltype(block())
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return block();
    }

    bool isCompleted()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_completion.has_value();
    }

    size_t subscriberCount()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_subscriptions.size();
    }

private:
    void remove(SubscriptionRef const& subscription)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_subscriptions.erase(std::remove(m_subscriptions.begin(), m_subscriptions.end(), subscription), m_subscriptions.end());
    }

    std::mutex m_lock;
    std::vector<SubscriptionRef> m_subscriptions;
    std::optional<OsPublisherCompletion> m_completion;
};
