#pragma once

#include "GZAssertion.h"

#include "OsObject.h"

#include <functional>
#include <mutex>

// A hold on a launch condition. The release runs once, on the main thread,
// at the first invalidate or when the assertion goes away.
class RDAppLaunchAssertion : public OsObject, public GZAssertion {
public:
    static std::shared_ptr<RDAppLaunchAssertion> create(std::function<void()> releaseBlock);
    ~RDAppLaunchAssertion() override;
    void invalidate() override;

private:
    RDAppLaunchAssertion() = default;
    std::mutex m_lock;
    std::function<void()> m_releaseBlock;
};
