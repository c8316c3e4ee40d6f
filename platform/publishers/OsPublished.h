#pragma once

#include "OsObservableObject.h"
#include "OsSubjectCore.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// An observable property: a stored value with a publisher of it.
// - Every assignment (also of an equal value) emits the new value
//   synchronously on the assigning thread BEFORE the stored value is
//   replaced: a subscriber that reads the property inside its callback still
//   sees the old value, and gets the new one as its argument.
// - A new subscriber first receives the current value.
// - When the property belongs to an OsObservableObject, the owner's
//   objectWillChange fires first.
// Assignments and subscriptions are serialised (a recursive lock, so
// callbacks may read, assign or subscribe again on the same thread); reads
// copy the value under the lock.
template<class T> class OsPublished {
public:
    OsPublished() requires std::is_default_constructible_v<T> : OsPublished(T {}) { }
    explicit OsPublished(T initialValue) : m_state(std::make_shared<State>(std::move(initialValue))) { }
    OsPublished(OsObservableObject* owner, T initialValue)
        : m_owner(owner)
        , m_state(std::make_shared<State>(std::move(initialValue)))
    {
    }
    OsPublished(OsPublished const&) = delete;
    OsPublished& operator=(OsPublished const&) = delete;

    T value() const
    {
        return m_state->core->withLock([&] { return m_state->value; });
    }
    operator T() const { return value(); }

    void set(T newValue)
    {
        std::lock_guard<std::recursive_mutex> guard(m_state->changeLock);
        if (m_owner)
            m_owner->sendObjectWillChange();
        OsSubjectCore<T>::deliver(m_state->core->snapshot(), newValue);
        m_state->core->withLock([&] { m_state->value = std::move(newValue); });
    }
    OsPublished& operator=(T newValue)
    {
        set(std::move(newValue));
        return *this;
    }

    // An in-place change (of a held collection, say): the block changes a
    // copy, which is then assigned, so it is announced like an assignment.
    template<class F> void modify(F&& change)
    {
        std::lock_guard<std::recursive_mutex> guard(m_state->changeLock);
        T changed = value();
        change(changed);
        set(std::move(changed));
    }

    // The property's publisher ($property): the current value, then every
    // assigned value. It keeps the property's subscriber list alive, not
    // the owner.
    OsPublisher<T> publisher() const
    {
        auto state = m_state;
        return OsPublisher<T>([state](OsSubscriber<T> subscriber) {
            std::lock_guard<std::recursive_mutex> guard(state->changeLock);
            return state->core->subscribe(std::move(subscriber), [&state] { return std::optional<T>(state->value); });
        });
    }

private:
    struct State {
        explicit State(T initial) : value(std::move(initial)) { }
        std::recursive_mutex changeLock;
        std::shared_ptr<OsSubjectCore<T>> core { std::make_shared<OsSubjectCore<T>>() };
        T value; // guarded by the core's lock
    };

    OsObservableObject* m_owner { nullptr };
    std::shared_ptr<State> m_state;
};
