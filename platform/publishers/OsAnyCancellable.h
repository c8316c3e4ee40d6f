#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <vector>

// A subscription handle. Copies share one subscription, which is cancelled
// by cancel() or when the last copy goes away; so a set or vector of them
// keeps subscriptions alive exactly as long as their owner. Cancelling is
// idempotent, thread-safe, and safe from inside the subscription's own
// callbacks.
class OsAnyCancellable {
public:
    OsAnyCancellable() = default;
    explicit OsAnyCancellable(std::function<void()> cancel);

    void cancel() const;
    bool isCancelled() const;

    // Keeps the subscription in a collection of its owner.
    void store(std::vector<OsAnyCancellable>&) const;
    void store(std::set<OsAnyCancellable>&) const;

    // Identity of the shared subscription.
    bool operator==(OsAnyCancellable const& other) const { return m_state == other.m_state; }
    std::strong_ordering operator<=>(OsAnyCancellable const& other) const
    {
        return std::compare_three_way()(m_state.get(), other.m_state.get());
    }
    size_t hash() const { return std::hash<void const*>()(m_state.get()); }

    struct State;

private:
    std::shared_ptr<State> m_state;
};

template<> struct std::hash<OsAnyCancellable> {
    size_t operator()(OsAnyCancellable const& c) const { return c.hash(); }
};
