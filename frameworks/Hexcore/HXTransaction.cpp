#include "HXTransaction.h"

std::shared_ptr<HXTransaction> HXTransaction::create(std::string name, OsDictionary info, std::shared_ptr<OsObject> context,
    std::shared_ptr<OsObject> originatingSceneController, std::optional<OsValue> targetSceneDescriptor)
{
    auto transaction = std::shared_ptr<HXTransaction>(new HXTransaction);
    transaction->m_name = std::move(name);
    transaction->m_info = std::move(info);
    transaction->m_context = std::move(context);
    transaction->m_originating = originatingSceneController;
    transaction->m_targetSceneDescriptor = std::move(targetSceneDescriptor);
    return transaction;
}

std::shared_ptr<OsObject> HXTransaction::targetSceneController() const
{
    std::lock_guard lock(m_lock);
    return m_target.lock();
}

void HXTransaction::setTargetSceneController(std::shared_ptr<OsObject> const& controller)
{
    std::vector<std::function<void()>> waiters;
    {
        std::lock_guard lock(m_lock);
        m_target = controller;
        m_hasTarget = bool(controller);
        if (m_hasTarget)
            waiters.swap(m_targetWaiters);
    }
    for (auto const& waiter : waiters)
        waiter();
}

void HXTransaction::requireTargetSceneController(std::function<void()> block)
{
    if (!block)
        return;
    {
        std::lock_guard lock(m_lock);
        if (!m_hasTarget) {
            m_targetWaiters.push_back(std::move(block));
            return;
        }
    }
    block();
}

void HXTransaction::commit(std::function<void()> block)
{
    if (isCancelled())
        return;
    if (block)
        block();
    complete();
}

void HXTransaction::cancel()
{
    std::vector<std::function<void()>> waiters;
    {
        std::lock_guard lock(m_lock);
        if (m_completed || m_cancelled)
            return;
        m_cancelled = true;
        waiters.swap(m_cancellationWaiters);
    }
    for (auto const& waiter : waiters)
        waiter();
}

bool HXTransaction::isCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

void HXTransaction::whenCancelled(std::function<void()> block)
{
    if (!block)
        return;
    {
        std::lock_guard lock(m_lock);
        if (!m_cancelled) {
            m_cancellationWaiters.push_back(std::move(block));
            return;
        }
    }
    block();
}

void HXTransaction::complete()
{
    std::vector<std::function<void()>> waiters;
    {
        std::lock_guard lock(m_lock);
        if (m_completed)
            return;
        m_completed = true;
        waiters.swap(m_completionWaiters);
    }
    for (auto const& waiter : waiters)
        waiter();
}

bool HXTransaction::isCompleted() const
{
    std::lock_guard lock(m_lock);
    return m_completed;
}

void HXTransaction::whenCompleted(std::function<void()> block)
{
    if (!block)
        return;
    {
        std::lock_guard lock(m_lock);
        if (!m_completed) {
            m_completionWaiters.push_back(std::move(block));
            return;
        }
    }
    block();
}
