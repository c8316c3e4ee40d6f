#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>
#include <vector>

class RDCloudQuotaUIServicesObserver {
public:
    virtual ~RDCloudQuotaUIServicesObserver() = default;
    // The cloud storage-offer sheet closed.
    virtual void cloudStorageUpgradeSheetWasDismissed() = 0;
};

// The cloud storage offers and their observers (held weakly).
class RDCloudQuotaUIServices : public OsObject {
public:
    static std::shared_ptr<RDCloudQuotaUIServices> sharedInstance();
    void addObserver(std::weak_ptr<RDCloudQuotaUIServicesObserver> observer);
    size_t observerCount() const;
    // Tells every observer still alive that the offer sheet closed.
    void storageUpgradeSheetDidDismiss();
    std::string className() const override { return "RDCloudQuotaUIServices"; }

private:
    RDCloudQuotaUIServices() = default;
    mutable std::mutex m_lock;
    std::vector<std::weak_ptr<RDCloudQuotaUIServicesObserver>> m_observers;
};
