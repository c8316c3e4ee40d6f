#include "RDAppLaunchAssertion.h"

#include "OsDispatch.h"

std::shared_ptr<RDAppLaunchAssertion> RDAppLaunchAssertion::create(std::function<void()> releaseBlock)
{
    auto assertion = std::shared_ptr<RDAppLaunchAssertion>(new RDAppLaunchAssertion);
    assertion->m_releaseBlock = std::move(releaseBlock);
    return assertion;
}

RDAppLaunchAssertion::~RDAppLaunchAssertion()
{
    invalidate();
}

void RDAppLaunchAssertion::invalidate()
{
    std::function<void()> release;
    {
        std::lock_guard lock(m_lock);
        release.swap(m_releaseBlock);
    }
    if (!release)
        return;
    if (OsDispatchQueue::isMainThread())
        release();
    else
        OsDispatchQueue::main()->async(std::move(release));
}
