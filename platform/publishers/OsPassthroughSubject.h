#pragma once

#include "OsObject.h"
#include "OsSubjectCore.h"

#include <memory>

// A subject that hands each value sent to the subscribers it has at that
// moment; a new subscriber receives only later values. Values may be sent
// from any thread and arrive on the sending thread.
template<class T> class OsPassthroughSubject : public OsObject {
public:
    static std::shared_ptr<OsPassthroughSubject> create()
    {
        return std::shared_ptr<OsPassthroughSubject>(new OsPassthroughSubject());
    }

    void send(T const& value) { m_core->send(value); }
    void send() requires std::is_same_v<T, OsVoid> { m_core->send(OsVoid {}); }
    // After a completion, sends are ignored and new subscribers receive
    // only the completion.
    void send(OsPublisherCompletion const& completion) { m_core->sendCompletion(completion); }

    OsPublisher<T> eraseToAnyPublisher() const
    {
        auto core = m_core;
        return OsPublisher<T>([core](OsSubscriber<T> subscriber) { return core->subscribe(std::move(subscriber)); });
    }
    [[nodiscard]] OsAnyCancellable sink(std::function<void(T const&)> receiveValue,
        std::function<void(OsPublisherCompletion const&)> receiveCompletion = {}) const
    {
        return eraseToAnyPublisher().sink(std::move(receiveValue), std::move(receiveCompletion));
    }

    size_t subscriberCount() const { return m_core->subscriberCount(); }

private:
    OsPassthroughSubject() = default;
    std::shared_ptr<OsSubjectCore<T>> m_core { std::make_shared<OsSubjectCore<T>>() };
};
