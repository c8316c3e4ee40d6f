#include "LYUDragController.h"

#include "OsDragSession.h"

#include <algorithm>

std::shared_ptr<LYUDragController> LYUDragController::sharedInstance()
{
    static auto const instance = std::shared_ptr<LYUDragController>(new LYUDragController);
    return instance;
}

void LYUDragController::addObserver(std::weak_ptr<LYUDragControllerObserving> observer)
{
    auto added = observer.lock();
    if (!added)
        return;
    std::lock_guard lock(m_lock);
    std::erase_if(m_observers, [&](auto const& weak) {
        auto existing = weak.lock();
        return !existing || existing == added;
    });
    m_observers.push_back(std::move(observer));
}

void LYUDragController::removeObserver(LYUDragControllerObserving const* observer)
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_observers, [&](auto const& weak) {
        auto existing = weak.lock();
        return !existing || existing.get() == observer;
    });
}

size_t LYUDragController::observerCount() const
{
    std::lock_guard lock(m_lock);
    return size_t(std::count_if(m_observers.begin(), m_observers.end(), [](auto const& weak) { return !weak.expired(); }));
}

void LYUDragController::dragSessionDidEnd(std::shared_ptr<OsDragSession> const& session)
{
    std::vector<std::shared_ptr<LYUDragControllerObserving>> observers;
    {
        std::lock_guard lock(m_lock);
        for (auto const& weak : m_observers)
            if (auto observer = weak.lock())
                observers.push_back(std::move(observer));
    }
    for (auto const& observer : observers)
        observer->dragControllerDragSessionDidEnd(*this, session);
}
