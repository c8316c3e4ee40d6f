#pragma once

#include "OsObject.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SCABridge;

// What the bridge asks of the application when it boots: the native
// objects handed to the scripts, by name, and the class names scripts may
// instantiate.
class SCABridgeDataSource {
public:
    virtual ~SCABridgeDataSource() = default;
    virtual std::map<std::string, std::shared_ptr<OsObject>> objectRegistrationsForBridge(SCABridge&) = 0;
    virtual std::vector<std::string> classRegistrations() { return {}; }
};

// The bridge between native code and the store's script application. Until
// the script runtime exists on this platform, booting only records what the
// application registers, and value calls run their native continuation at
// once on the main queue.
class SCABridge : public OsObject {
public:
    static std::shared_ptr<SCABridge> sharedInstance();
    static std::shared_ptr<SCABridge> create();

    void bootstrapWithDataSource(std::shared_ptr<SCABridgeDataSource> const&);
    bool isBootstrapped() const;
    std::map<std::string, std::shared_ptr<OsObject>> registeredObjects() const;
    std::vector<std::string> registeredClassNames() const;

    // Script callbacks are never called directly: native code hands the
    // call to the bridge, which runs it on the main queue.
    void enqueueValueCall(std::function<void()> call, char const* file, int line);
    // The version of the program the scripts run in.
    std::string appVersion() const;

private:
    SCABridge() = default;
    mutable std::mutex m_lock;
    bool m_bootstrapped { false };
    std::map<std::string, std::shared_ptr<OsObject>> m_objects;
    std::vector<std::string> m_classNames;
};
