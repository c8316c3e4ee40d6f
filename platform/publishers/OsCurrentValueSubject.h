#pragma once

#include "OsObject.h"
#include "OsSubjectCore.h"

#include <memory>

// A subject that holds a value: sending stores the value and then hands it
// to the subscribers; a new subscriber first receives the current value.
template<class T> class OsCurrentValueSubject : public OsObject {
public:
    static std::shared_ptr<OsCurrentValueSubject> create(T initialValue)
    {
        return std::shared_ptr<OsCurrentValueSubject>(new OsCurrentValueSubject(std::move(initialValue)));
    }

    T value() const
    {
        return m_core->withLock([&] { return m_value; });
    }
    void setValue(T const& value) { send(value); }

    void send(T const& value)
    {
        auto subscriptions = m_core->snapshot([&] { m_value = value; });
        OsSubjectCore<T>::deliver(subscriptions, value);
    }
    void send(OsPublisherCompletion const& completion) { m_core->sendCompletion(completion); }

    OsPublisher<T> eraseToAnyPublisher() const
    {
        auto core = m_core;
        auto self = sharedAs<OsCurrentValueSubject const>();
        return OsPublisher<T>([core, self](OsSubscriber<T> subscriber) {
            return core->subscribe(std::move(subscriber), [&self] { return std::optional<T>(self->m_value); });
        });
    }
    [[nodiscard]] OsAnyCancellable sink(std::function<void(T const&)> receiveValue,
        std::function<void(OsPublisherCompletion const&)> receiveCompletion = {}) const
    {
        return eraseToAnyPublisher().sink(std::move(receiveValue), std::move(receiveCompletion));
    }

    size_t subscriberCount() const { return m_core->subscriberCount(); }

private:
    explicit OsCurrentValueSubject(T initialValue) : m_value(std::move(initialValue)) { }
    std::shared_ptr<OsSubjectCore<T>> m_core { std::make_shared<OsSubjectCore<T>>() };
    T m_value; // guarded by the core's lock
};
