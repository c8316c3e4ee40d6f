#include "FRQConfigurationManager.h"

#include "OsFileManager.h"
#include "OsJSON.h"

std::shared_ptr<FRQConfigurationManager> FRQConfigurationManager::sharedInstance()
{
    static auto const manager = create();
    return manager;
}

std::shared_ptr<FRQConfigurationManager> FRQConfigurationManager::create()
{
    return std::shared_ptr<FRQConfigurationManager>(new FRQConfigurationManager);
}

OsStatus FRQConfigurationManager::registerNamespace(std::string const& name, std::optional<OsURL> const& defaultsURL,
    std::string const&)
{
    if (!defaultsURL || !defaultsURL->isFileURL())
        return OsError("FRQConfigurationErrorDomain", 1, "no defaults file for namespace " + name);
    auto data = TRY(OsFileManager::defaultManager()->contentsAtPath(defaultsURL->filePath()));
    auto value = TRY(OsJSONParse(std::string_view(reinterpret_cast<char const*>(data.data()), data.size())));
    if (!value.isDictionary())
        return OsError("FRQConfigurationErrorDomain", 2, "defaults of namespace " + name + " are not an object");
    std::lock_guard lock(m_lock);
    m_namespaces[name] = value.dictionaryValue();
    return {};
}

bool FRQConfigurationManager::hasNamespace(std::string const& name) const
{
    std::lock_guard lock(m_lock);
    return m_namespaces.count(name) > 0;
}

OsValue FRQConfigurationManager::valueForKey(std::string const& name, std::string const& key) const
{
    std::lock_guard lock(m_lock);
    auto found = m_namespaces.find(name);
    if (found == m_namespaces.end())
        return {};
    auto value = found->second.find(key);
    return value ? *value : OsValue();
}
