#pragma once

#include "OsError.h"
#include "OsObject.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// An engagement the media services would show (a full sheet asking for
// notification permission).
class KMSEngagementRequest : public OsObject {
public:
    static std::shared_ptr<KMSEngagementRequest> create();
    OsDictionary metricsOverlay() const { return m_metricsOverlay; }
    void setMetricsOverlay(OsDictionary overlay) { m_metricsOverlay = std::move(overlay); }

private:
    KMSEngagementRequest() = default;
    OsDictionary m_metricsOverlay;
};

struct KMSUserNotificationAuthorizationResult {
    // The platform's authorisation status: 0 not determined.
    int64_t authorizationStatus { 0 };
    std::shared_ptr<KMSEngagementRequest> engagementRequest;
};

// A result that arrives later, on any thread, once.
class KMSUserNotificationAuthorizationPromise : public OsObject {
public:
    static std::shared_ptr<KMSUserNotificationAuthorizationPromise> create();
    void finishWithResult(KMSUserNotificationAuthorizationResult);
    void finishWithError(OsError);
    // Waits at most the given real time; nothing when no answer came.
    std::optional<OsResult<KMSUserNotificationAuthorizationResult>> resultWithTimeout(double seconds) const;

private:
    KMSUserNotificationAuthorizationPromise() = default;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_condition;
    std::optional<OsResult<KMSUserNotificationAuthorizationResult>> m_result;
};

// Asks the media services whether to warm the user up for notification
// permission. This platform has no engagement content: the answer comes at
// once and carries no request, so there is nothing to show.
class KMSUserNotificationAuthorizationTask {
public:
    static std::shared_ptr<KMSUserNotificationAuthorizationPromise> engagementRequestForFullSheet();
};
