#include "OsFileFaults.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace OsFileFaultsDetail {

struct Fault {
    OsFileOperation operation;
    std::string path;
    int error;
};

struct Registry {
    std::mutex lock;
    std::vector<Fault> faults;
    // Read without the lock on every file call: nothing is injected outside tests.
    std::atomic<bool> any { false };
};

Registry& registry()
{
    // Never destroyed: file calls of worker threads may outlive static teardown.
    static auto* instance = new Registry;
    return *instance;
}

bool covers(std::string const& folder, std::string const& path)
{
    if (path == folder)
        return true;
    auto prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

}

void OsFileFaultsInject(OsFileOperation operation, std::string path, int error)
{
    auto& registry = OsFileFaultsDetail::registry();
    std::lock_guard guard(registry.lock);
    registry.faults.push_back({ operation, std::move(path), error });
    registry.any = true;
}

void OsFileFaultsClear()
{
    auto& registry = OsFileFaultsDetail::registry();
    std::lock_guard guard(registry.lock);
    registry.faults.clear();
    registry.any = false;
}

int OsFileFaultFor(OsFileOperation operation, std::string const& path)
{
    auto& registry = OsFileFaultsDetail::registry();
    if (!registry.any)
        return 0;
    std::lock_guard guard(registry.lock);
    for (auto const& fault : registry.faults) {
        if (fault.operation == operation && OsFileFaultsDetail::covers(fault.path, path))
            return fault.error;
    }
    return 0;
}
