#include "HXAppKitBundleLoader.h"

#include <mutex>

namespace {
std::mutex& quarnelBundleLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::shared_ptr<HXQuarnelBundleClass>& quarnelBundleSlot()
{
    // Never destroyed: read from workers that may outlive static teardown.
    static auto* slot = new std::shared_ptr<HXQuarnelBundleClass>;
    return *slot;
}
}

std::shared_ptr<HXQuarnelBundleClass> HXAppKitBundleLoader::quarnelBundleClass()
{
    std::lock_guard lock(quarnelBundleLock());
    return quarnelBundleSlot();
}

void HXAppKitBundleLoader::setQuarnelBundleClass(std::shared_ptr<HXQuarnelBundleClass> bundleClass)
{
    std::lock_guard lock(quarnelBundleLock());
    quarnelBundleSlot() = std::move(bundleClass);
}
