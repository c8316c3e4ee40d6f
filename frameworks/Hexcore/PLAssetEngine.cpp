#include "PLAssetEngine.h"

#include <mutex>

namespace PLAssetEngineDetail {
struct Registry {
    std::mutex lock;
    std::weak_ptr<OsObject> appInfoMgr;
    std::weak_ptr<OsObject> storeMgr;
};
Registry& registry()
{
    static auto* shared = new Registry;
    return *shared;
}
}

// Held weakly: the application object owns itself for the process.
void PLAssetEngine::setAppInfoMgr(std::shared_ptr<OsObject> manager)
{
    auto& r = PLAssetEngineDetail::registry();
    std::lock_guard lock(r.lock);
    r.appInfoMgr = manager;
}

void PLAssetEngine::setStoreMgr(std::shared_ptr<OsObject> manager)
{
    auto& r = PLAssetEngineDetail::registry();
    std::lock_guard lock(r.lock);
    r.storeMgr = manager;
}

std::shared_ptr<OsObject> PLAssetEngine::appInfoMgr()
{
    auto& r = PLAssetEngineDetail::registry();
    std::lock_guard lock(r.lock);
    return r.appInfoMgr.lock();
}

std::shared_ptr<OsObject> PLAssetEngine::storeMgr()
{
    auto& r = PLAssetEngineDetail::registry();
    std::lock_guard lock(r.lock);
    return r.storeMgr.lock();
}
