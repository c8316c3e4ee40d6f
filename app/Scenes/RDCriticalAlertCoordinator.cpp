#include "RDCriticalAlertCoordinator.h"

std::shared_ptr<RDCriticalAlertCoordinator> RDCriticalAlertCoordinator::create()
{
    auto coordinator = std::shared_ptr<RDCriticalAlertCoordinator>(new RDCriticalAlertCoordinator);
    coordinator->m_queue = OsDispatchQueue::createSerial("com.kestrane.Folira.RDCriticalAlertCoordinator");
    coordinator->m_group = OsDispatchGroup::create();
    return coordinator;
}

std::shared_ptr<GZAssertion> RDCriticalAlertCoordinator::criticalAlertCoordinatorHoldPresentingCriticalAlertAssertion()
{
    m_queue->sync([&] {
        if (m_holdCriticalAlertCount++ == 0)
            m_group->enter();
    });
    return RDCriticalAlertAssertion::create([weak = weakAs<RDCriticalAlertCoordinator>(), queue = m_queue, group = m_group] {
        queue->sync([&] {
            auto self = weak.lock();
            if (!self || !self->m_holdCriticalAlertCount)
                return;
            if (--self->m_holdCriticalAlertCount == 0)
                group->leave();
        });
    });
}

bool RDCriticalAlertCoordinator::criticalAlertCoordinatorIsPresentingCriticalAlert()
{
    return m_queue->syncResult([&] { return m_holdCriticalAlertCount > 0; });
}

void RDCriticalAlertCoordinator::invokeAfterCriticalAlertDismisses(std::function<void()> block)
{
    if (!block)
        return;
    bool now = m_queue->syncResult([&] {
        if (m_holdCriticalAlertCount == 0)
            return true;
        m_group->notify(OsDispatchQueue::main(), block);
        return false;
    });
    if (now)
        block();
}

std::shared_ptr<RDCriticalAlertAssertion> RDCriticalAlertAssertion::create(std::function<void()> assertionIsInvalidBlock)
{
    auto assertion = std::shared_ptr<RDCriticalAlertAssertion>(new RDCriticalAlertAssertion);
    assertion->m_assertionIsInvalidBlock = std::move(assertionIsInvalidBlock);
    return assertion;
}

RDCriticalAlertAssertion::~RDCriticalAlertAssertion()
{
    invalidate();
}

void RDCriticalAlertAssertion::invalidate()
{
    std::function<void()> block;
    {
        std::lock_guard lock(m_lock);
        block.swap(m_assertionIsInvalidBlock);
    }
    if (block)
        block();
}
