#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsURL.h"
#include "OsValue.h"

#include <map>
#include <mutex>
#include <string>

inline constexpr char const* FRQFoliraDefaultsNamespace = "FoliraDefaults";
inline constexpr char const* FRQBundleID = "com.kestrane.Folira";

// The remote configuration: namespaces of values seeded from a JSON
// resource and later refreshed from the store's configuration bag.
class FRQConfigurationManager : public OsObject {
public:
    static std::shared_ptr<FRQConfigurationManager> sharedInstance();
    static std::shared_ptr<FRQConfigurationManager> create();

    // Reads the defaults file (a JSON object); a missing or broken file is
    // an error and registers nothing.
    OsStatus registerNamespace(std::string const& name, std::optional<OsURL> const& defaultsURL, std::string const& bundleID);
    bool hasNamespace(std::string const& name) const;
    OsValue valueForKey(std::string const& name, std::string const& key) const;

private:
    FRQConfigurationManager() = default;
    mutable std::mutex m_lock;
    std::map<std::string, OsDictionary> m_namespaces;
};
