#include "SCAObservable.h"

void SCAObservable::addObserver(std::weak_ptr<OsObject> observer)
{
    std::lock_guard lock(m_lock);
    auto strong = observer.lock();
    for (auto const& existing : m_observers)
        if (existing.lock() == strong)
            return;
    m_observers.push_back(std::move(observer));
}

void SCAObservable::removeObserver(OsObject const* observer)
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_observers, [&](auto const& weak) {
        auto strong = weak.lock();
        return !strong || strong.get() == observer;
    });
}

std::vector<std::shared_ptr<OsObject>> SCAObservable::observers() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::shared_ptr<OsObject>> observers;
    for (auto const& weak : m_observers)
        if (auto strong = weak.lock())
            observers.push_back(strong);
    return observers;
}
