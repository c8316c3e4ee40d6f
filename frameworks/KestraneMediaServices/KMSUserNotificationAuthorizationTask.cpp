#include "KMSUserNotificationAuthorizationTask.h"

#include <chrono>

std::shared_ptr<KMSEngagementRequest> KMSEngagementRequest::create()
{
    return std::shared_ptr<KMSEngagementRequest>(new KMSEngagementRequest);
}

std::shared_ptr<KMSUserNotificationAuthorizationPromise> KMSUserNotificationAuthorizationPromise::create()
{
    return std::shared_ptr<KMSUserNotificationAuthorizationPromise>(new KMSUserNotificationAuthorizationPromise);
}

void KMSUserNotificationAuthorizationPromise::finishWithResult(KMSUserNotificationAuthorizationResult result)
{
    std::lock_guard lock(m_lock);
    if (m_result)
        return;
    m_result.emplace(std::move(result));
    m_condition.notify_all();
}

void KMSUserNotificationAuthorizationPromise::finishWithError(OsError error)
{
    std::lock_guard lock(m_lock);
    if (m_result)
        return;
    m_result.emplace(std::move(error));
    m_condition.notify_all();
}

std::optional<OsResult<KMSUserNotificationAuthorizationResult>> KMSUserNotificationAuthorizationPromise::resultWithTimeout(double seconds) const
{
    std::unique_lock lock(m_lock);
    m_condition.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_result.has_value(); });
    return m_result;
}

std::shared_ptr<KMSUserNotificationAuthorizationPromise> KMSUserNotificationAuthorizationTask::engagementRequestForFullSheet()
{
    auto promise = KMSUserNotificationAuthorizationPromise::create();
    promise->finishWithResult({ 0, nullptr });
    return promise;
}
