#include "OsClassRegistry.h"

#include "OsApplication.h"
#include "OsWindowScene.h"

#include <map>
#include <mutex>

namespace OsClassRegistryDetail {
struct Registry {
    std::mutex lock;
    std::map<std::string, OsClassRegistry::Factory> factories;
};

static Registry& registry()
{
    static Registry* shared = [] {
        auto* registry = new Registry;
        registry->factories["OsApplication"] = [] { return std::static_pointer_cast<OsObject>(OsApplication::create()); };
        registry->factories["OsWindowScene"] = [] { return std::static_pointer_cast<OsObject>(OsWindowScene::create()); };
        return registry;
    }();
    return *shared;
}
} // namespace OsClassRegistryDetail

void OsClassRegistry::registerClass(std::string const& name, Factory factory)
{
    auto& registry = OsClassRegistryDetail::registry();
    std::lock_guard lock(registry.lock);
    if (factory)
        registry.factories[name] = std::move(factory);
    else
        registry.factories.erase(name);
}

void OsClassRegistry::unregisterClass(std::string const& name)
{
    auto& registry = OsClassRegistryDetail::registry();
    std::lock_guard lock(registry.lock);
    registry.factories.erase(name);
}

bool OsClassRegistry::isRegistered(std::string const& name)
{
    auto& registry = OsClassRegistryDetail::registry();
    std::lock_guard lock(registry.lock);
    return registry.factories.count(name) != 0;
}

std::vector<std::string> OsClassRegistry::registeredClassNames()
{
    auto& registry = OsClassRegistryDetail::registry();
    std::lock_guard lock(registry.lock);
    std::vector<std::string> names;
    for (auto const& entry : registry.factories)
        names.push_back(entry.first);
    return names;
}

std::shared_ptr<OsObject> OsClassRegistry::createInstance(std::string const& name)
{
    Factory factory;
    {
        auto& registry = OsClassRegistryDetail::registry();
        std::lock_guard lock(registry.lock);
        auto found = registry.factories.find(name);
        if (found == registry.factories.end())
            return nullptr;
        factory = found->second;
    }
    // Outside the lock: a factory may register or create other classes.
    return factory();
}
