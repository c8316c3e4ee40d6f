#pragma once

#include "OsObject.h"

#include <functional>
#include <memory>

class SCAEnvironment;

class SCAEnvironmentDelegate {
public:
    virtual ~SCAEnvironmentDelegate() = default;
    virtual void environmentDidInitialize(SCAEnvironment&) = 0;
};

// The script application's environment. On this platform there is no script
// to load, so initialising completes at once: the delegate hears it on the
// next turn of the main loop, as it would after a load.
class SCAEnvironment : public OsObject {
public:
    static std::shared_ptr<SCAEnvironment> create();
    void initializeWithDelegate(std::weak_ptr<SCAEnvironmentDelegate> delegate);
    bool isInitialized() const { return m_initialized; }

private:
    SCAEnvironment() = default;
    bool m_initialized { false };
};
