#include "OsArchiveClassRegistry.h"

#include "OsCoding.h"
#include "OsLog.h"

#include <map>
#include <mutex>
#include <set>

namespace OsArchiveClassRegistryDetail {

struct Entry {
    std::string superclassName;
    OsArchiveClassRegistry::Factory factory;
};

struct Registry {
    std::mutex lock;
    std::map<std::string, Entry, std::less<>> entries;
};

Registry& registry()
{
    static Registry* shared = new Registry();
    return *shared;
}

} // namespace OsArchiveClassRegistryDetail

std::string OsArchiveClassRegistry::builtInClassName(std::string_view name)
{
    static std::map<std::string, std::string, std::less<>> const names = {
        { OsArchiveArrayClassName, OsArchiveArrayClassName },
        { OsArchiveMutableArrayClassName, OsArchiveArrayClassName },
        { OsArchiveDictionaryClassName, OsArchiveDictionaryClassName },
        { OsArchiveMutableDictionaryClassName, OsArchiveDictionaryClassName },
        { OsArchiveStringClassName, OsArchiveStringClassName },
        { OsArchiveMutableStringClassName, OsArchiveStringClassName },
        { OsArchiveNumberClassName, OsArchiveNumberClassName },
        { OsArchiveDataClassName, OsArchiveDataClassName },
        { OsArchiveMutableDataClassName, OsArchiveDataClassName },
        { OsArchiveDateClassName, OsArchiveDateClassName },
        { OsArchiveURLClassName, OsArchiveURLClassName },
        { OsArchiveNullClassName, OsArchiveNullClassName },
    };
    auto it = names.find(name);
    return it == names.end() ? std::string() : it->second;
}

void OsArchiveClassRegistry::registerClass(std::string const& className, std::string const& superclassName, Factory factory)
{
    bool reserved = className.empty() || className == OsArchiveRootClassName || !builtInClassName(className).empty();
    OS_ASSERT_NONFATAL(!reserved, "cannot register the archive class name \"" + className + "\"");
    if (reserved || !factory)
        return;
    auto& registry = OsArchiveClassRegistryDetail::registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.entries[className] = { superclassName, std::move(factory) };
}

bool OsArchiveClassRegistry::isRegistered(std::string_view className)
{
    auto& registry = OsArchiveClassRegistryDetail::registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.entries.find(className) != registry.entries.end();
}

std::shared_ptr<OsCoding> OsArchiveClassRegistry::makeInstance(std::string_view className)
{
    Factory factory;
    {
        auto& registry = OsArchiveClassRegistryDetail::registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto it = registry.entries.find(className);
        if (it == registry.entries.end())
            return nullptr;
        factory = it->second.factory;
    }
    return factory();
}

std::vector<std::string> OsArchiveClassRegistry::classHierarchy(std::string_view className)
{
    std::vector<std::string> chain;
    auto& registry = OsArchiveClassRegistryDetail::registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    std::set<std::string, std::less<>> seen;
    std::string current(className);
    // A superclass chain that loops back is cut where it repeats.
    while (!current.empty() && current != OsArchiveRootClassName && seen.insert(current).second) {
        chain.push_back(current);
        auto it = registry.entries.find(current);
        if (it == registry.entries.end())
            break;
        current = it->second.superclassName;
    }
    chain.push_back(OsArchiveRootClassName);
    return chain;
}

bool OsArchiveClassRegistry::isKindOfClass(std::string_view className, std::string_view ancestor)
{
    for (auto const& name : classHierarchy(className)) {
        if (name == ancestor)
            return true;
    }
    return false;
}
