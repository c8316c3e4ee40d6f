#include "IntaroAssetViewControllerInfoTracker.h"

#include "OsNotificationCenter.h"
#include "OsViewController.h"
#include "REBookReaderModuleHost.h"

std::shared_ptr<IntaroAssetViewControllerInfoTracker> IntaroAssetViewControllerInfoTracker::create()
{
    auto tracker = std::shared_ptr<IntaroAssetViewControllerInfoTracker>(new IntaroAssetViewControllerInfoTracker);
    tracker->m_info = OsCurrentValueSubject<std::optional<HXIntaroAssetViewControllerInfo>>::create(std::nullopt);
    return tracker;
}

std::optional<HXIntaroAssetViewControllerInfo> IntaroAssetViewControllerInfoTracker::infoOf(std::shared_ptr<OsViewController> const& controller)
{
    if (auto host = std::dynamic_pointer_cast<REBookReaderModuleHost>(controller))
        return host->intaroInfo();
    return std::nullopt;
}

void IntaroAssetViewControllerInfoTracker::setTrackedViewController(std::weak_ptr<OsViewController> controller,
    std::shared_ptr<OsViewController> const& previous)
{
    m_tracked = std::move(controller);
    auto tracked = m_tracked.lock();
    if (tracked == previous)
        return;
    m_log.notice("Observing view controller: {}", OsPrivate(tracked ? tracked->className() : std::string("nil")));
    m_task.reset();
    if (tracked) {
        auto center = OsNotificationCenter::defaultCenter();
        m_task = OsScopedNotificationObserver(center,
            center->addObserverForName(std::string(HXIntaroAssetViewControllerInfoDidChangeNotification), tracked, nullptr,
                [weak = weakAs<IntaroAssetViewControllerInfoTracker>()](OsNotification const&) {
                    if (auto self = weak.lock())
                        self->publish();
                }));
    }
    publish();
}

void IntaroAssetViewControllerInfoTracker::publish()
{
    auto info = infoOf(m_tracked.lock());
    if (info != m_info->value())
        m_info->send(info);
}
