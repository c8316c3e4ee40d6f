#include "HXBackgroundTaskAssertion.h"

#include "HXSignpostLogs.h"

#include "OsApplication.h"
#include "OsLog.h"

std::shared_ptr<HXBackgroundTaskAssertion> HXBackgroundTaskAssertion::sharedInstance()
{
    static auto const instance = create();
    return instance;
}

std::shared_ptr<HXBackgroundTaskAssertion> HXBackgroundTaskAssertion::create()
{
    return std::shared_ptr<HXBackgroundTaskAssertion>(new HXBackgroundTaskAssertion);
}

void HXBackgroundTaskAssertion::claimAssertionForIdentifier(std::string const& identifier, std::string const& description)
{
    {
        std::lock_guard lock(m_lock);
        if (m_tasks.contains(identifier))
            return;
        m_tasks.emplace(identifier, OsBackgroundTaskInvalid);
    }
    // The platform may call the expiration handler at any later time; the
    // task is begun outside the lock that the handler takes.
    auto task = OsApplication::sharedApplication()->beginBackgroundTask(description,
        [weak = weakAs<HXBackgroundTaskAssertion>(), identifier] {
            HXIMLog().error("Background task {} expired", OsPublic(identifier));
            if (auto self = weak.lock())
                self->end(identifier);
        });
    bool released = false;
    {
        std::lock_guard lock(m_lock);
        auto found = m_tasks.find(identifier);
        if (found != m_tasks.end() && found->second == OsBackgroundTaskInvalid)
            found->second = task;
        else
            released = true;
    }
    // Released (or expired) while the task was being begun.
    if (released)
        OsApplication::sharedApplication()->endBackgroundTask(task);
}

void HXBackgroundTaskAssertion::releaseAssertionForIdentifier(std::string const& identifier)
{
    end(identifier);
}

bool HXBackgroundTaskAssertion::holdsAssertionForIdentifier(std::string const& identifier) const
{
    std::lock_guard lock(m_lock);
    return m_tasks.contains(identifier);
}

void HXBackgroundTaskAssertion::end(std::string const& identifier)
{
    uint64_t task = OsBackgroundTaskInvalid;
    {
        std::lock_guard lock(m_lock);
        auto found = m_tasks.find(identifier);
        if (found == m_tasks.end())
            return;
        task = found->second;
        m_tasks.erase(found);
    }
    if (task != OsBackgroundTaskInvalid)
        OsApplication::sharedApplication()->endBackgroundTask(task);
}
