#include "GZBag.h"

#include "OsDispatch.h"

#include <utility>

std::shared_ptr<GZBag> GZBag::defaultBag()
{
    // Never destroyed: promises may be answered while the process ends.
    static auto* bag = new std::shared_ptr<GZBag>(create());
    return *bag;
}

std::shared_ptr<GZBag> GZBag::create()
{
    return std::shared_ptr<GZBag>(new GZBag);
}

std::shared_ptr<GZBagValuePromise> GZBag::valuePromise(std::string key)
{
    auto promise = std::shared_ptr<GZBagValuePromise>(new GZBagValuePromise);
    promise->m_bag = weakAs<GZBag>();
    promise->m_key = std::move(key);
    return promise;
}

bool GZBag::isLoaded() const
{
    std::lock_guard lock(m_lock);
    return m_values.has_value();
}

void GZBag::setLoadedValues(OsDictionary values)
{
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(m_lock);
        m_values = values;
        waiters.swap(m_waiters);
    }
    for (auto& waiter : waiters)
        waiter(&values);
}

void GZBagValuePromise::resultWithTimeout(double seconds, std::function<void(OsResult<OsValue>)> completion)
{
    struct Pending {
        std::mutex lock;
        std::function<void(OsResult<OsValue>)> completion;
    };
    auto pending = std::make_shared<Pending>();
    pending->completion = std::move(completion);
    // Whichever comes first, the value or the time-out, answers; the other
    // finds the completion spent.
    auto answer = [pending](OsResult<OsValue> result) {
        std::function<void(OsResult<OsValue>)> completion;
        {
            std::lock_guard lock(pending->lock);
            completion = std::exchange(pending->completion, nullptr);
        }
        if (completion)
            OsDispatchQueue::main()->async([completion, result = std::move(result)] { completion(result); });
    };
    auto key = m_key;
    auto fromValues = [answer, key](OsDictionary const* values) {
        if (auto value = values->find(key); value && !value->isNull())
            return answer(*value);
        answer(OsError(GZBagErrorDomain, int64_t(GZBagError::MissingValue), "The bag has no value for " + key));
    };
    auto bag = m_bag.lock();
    if (bag) {
        std::unique_lock lock(bag->m_lock);
        if (bag->m_values) {
            auto values = *bag->m_values;
            lock.unlock();
            return fromValues(&values);
        }
        bag->m_waiters.push_back(fromValues);
    }
    OsDispatchQueue::main()->after(OsSeconds(seconds), [answer, key] {
        answer(OsError(GZBagErrorDomain, int64_t(GZBagError::TimedOut), "The bag did not answer " + key + " in time"));
    });
}
