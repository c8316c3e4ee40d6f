#include "SCAEnvironment.h"

#include "OsDispatch.h"

std::shared_ptr<SCAEnvironment> SCAEnvironment::create()
{
    return std::shared_ptr<SCAEnvironment>(new SCAEnvironment);
}

void SCAEnvironment::initializeWithDelegate(std::weak_ptr<SCAEnvironmentDelegate> delegate)
{
    OsDispatchQueue::main()->async([weak = weakAs<SCAEnvironment>(), delegate = std::move(delegate)] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_initialized = true;
        if (auto target = delegate.lock())
            target->environmentDidInitialize(*self);
    });
}
