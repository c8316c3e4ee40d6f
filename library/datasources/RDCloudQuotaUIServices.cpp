#include "RDCloudQuotaUIServices.h"

#include <algorithm>

std::shared_ptr<RDCloudQuotaUIServices> RDCloudQuotaUIServices::sharedInstance()
{
    static auto* services = new std::shared_ptr<RDCloudQuotaUIServices>(new RDCloudQuotaUIServices);
    return *services;
}

void RDCloudQuotaUIServices::addObserver(std::weak_ptr<RDCloudQuotaUIServicesObserver> observer)
{
    std::lock_guard lock(m_lock);
    auto alive = observer.lock();
    for (auto const& existing : m_observers) {
        if (existing.lock() == alive)
            return;
    }
    m_observers.push_back(std::move(observer));
}

size_t RDCloudQuotaUIServices::observerCount() const
{
    std::lock_guard lock(m_lock);
    return std::count_if(m_observers.begin(), m_observers.end(), [](auto const& observer) { return !observer.expired(); });
}

void RDCloudQuotaUIServices::storageUpgradeSheetDidDismiss()
{
    std::vector<std::shared_ptr<RDCloudQuotaUIServicesObserver>> alive;
    {
        std::lock_guard lock(m_lock);
        for (auto const& observer : m_observers) {
            if (auto strong = observer.lock())
                alive.push_back(strong);
        }
    }
    for (auto const& observer : alive)
        observer->cloudStorageUpgradeSheetWasDismissed();
}
