#include "LYUImageFilter.h"

#include "OsDispatch.h"

std::shared_ptr<LYUImageFilterOperation> LYUImageFilterOperation::create(std::function<void(LYUImageFilterOperation&)> work)
{
    auto operation = std::shared_ptr<LYUImageFilterOperation>(new LYUImageFilterOperation);
    operation->m_work = std::move(work);
    return operation;
}

void LYUImageFilterOperation::start()
{
    if (m_started.exchange(true))
        return;
    OsDispatchQueue::global(OsQoSClass::UserInitiated)->async([self = sharedAs<LYUImageFilterOperation>()] {
        if (!self->m_cancelled && self->m_work)
            self->m_work(*self);
        self->m_work = nullptr;
    });
}

void LYUImageFilterOperation::cancel()
{
    m_cancelled = true;
    std::function<void()> handler;
    {
        std::lock_guard lock(m_handlerLock);
        handler = std::exchange(m_cancellationHandler, nullptr);
    }
    if (handler)
        handler();
}

void LYUImageFilterRegistry::registerImageFilters(std::vector<std::shared_ptr<LYUImageFilter>> const& filters)
{
    std::lock_guard lock(m_lock);
    for (auto const& filter : filters) {
        if (filter)
            m_filters[filter->identifier()] = filter;
    }
}

std::shared_ptr<LYUImageFilter> LYUImageFilterRegistry::imageFilterWithIdentifier(std::string const& identifier) const
{
    std::lock_guard lock(m_lock);
    auto found = m_filters.find(identifier);
    return found == m_filters.end() ? nullptr : found->second;
}

void LYUImageFilterRegistry::removeAllImageFilters()
{
    std::lock_guard lock(m_lock);
    m_filters.clear();
}
