#pragma once

#include "HXIntaroAssetViewControllerInfo.h"
#include "OsCurrentValueSubject.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsScopedNotificationObserver.h"

#include <memory>
#include <optional>

class OsViewController;

// Publishes the intents information of the asset view controller it
// tracks (held weakly), again whenever that controller announces a change.
class IntaroAssetViewControllerInfoTracker : public OsObject {
public:
    static std::shared_ptr<IntaroAssetViewControllerInfoTracker> create();

    std::shared_ptr<OsViewController> trackedViewController() const { return m_tracked.lock(); }
    // Restarts the observation when the controller differs from the previous one.
    void setTrackedViewController(std::weak_ptr<OsViewController>, std::shared_ptr<OsViewController> const& previous);
    OsPublisher<std::optional<HXIntaroAssetViewControllerInfo>> infoPublisher() const { return m_info->eraseToAnyPublisher(); }

    // The information a view controller gives; none when it gives none.
    static std::optional<HXIntaroAssetViewControllerInfo> infoOf(std::shared_ptr<OsViewController> const&);

private:
    IntaroAssetViewControllerInfoTracker() = default;
    void publish();
    std::weak_ptr<OsViewController> m_tracked;
    std::shared_ptr<OsCurrentValueSubject<std::optional<HXIntaroAssetViewControllerInfo>>> m_info;
    OsScopedNotificationObserver m_task;
    OsLog m_log { "com.kestrane.Folira", "IntaroAssetViewControllerInfoTracker" };
};
