#include "HXLightLevelController.h"

#include <algorithm>

std::shared_ptr<HXLightLevelController> HXLightLevelController::sharedInstance()
{
    static auto const* shared = new std::shared_ptr<HXLightLevelController>(create());
    return *shared;
}

std::shared_ptr<HXLightLevelController> HXLightLevelController::create()
{
    return std::shared_ptr<HXLightLevelController>(new HXLightLevelController);
}

bool HXLightLevelController::isLowLight() const
{
    std::lock_guard guard(m_lock);
    return m_lowLight;
}

void HXLightLevelController::setLowLight(bool lowLight)
{
    std::vector<ChangeHandler> handlers;
    bool was;
    {
        std::lock_guard guard(m_lock);
        was = m_lowLight;
        m_lowLight = lowLight;
        for (auto const& observer : m_observers)
            handlers.push_back(observer.second);
    }
    // Outside the lock: a handler may read the state or remove itself.
    for (auto const& handler : handlers)
        handler(was, lowLight);
}

void HXLightLevelController::addObserver(void const* observer, ChangeHandler handler)
{
    std::lock_guard guard(m_lock);
    m_observers.emplace_back(observer, std::move(handler));
}

void HXLightLevelController::removeObserver(void const* observer)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_observers, [observer](auto const& entry) { return entry.first == observer; });
}

size_t HXLightLevelController::observerCount() const
{
    std::lock_guard guard(m_lock);
    return m_observers.size();
}
